// Starting a program under test, waiting for its end, and making sure it never outlives
// the test that started it; what it writes to its standard error is kept, and a good run
// writes nothing there.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/connection.h"

namespace orv::x11 {

class Process {
public:
    // Starts argv[0] (looked up on PATH when it has no slash) with the rest as its
    // arguments, its standard error kept. Throws a DriverError naming the program when it
    // cannot be started.
    explicit Process(const std::vector<std::string>& argv);
    // Kills the process if it is still running; then tells the handler set by
    // on_standard_error of anything it wrote to its standard error, unless that was allowed.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& program() const { return program_; }
    bool running();
    // Waits up to `timeout` for the process to end: its exit code, or nothing if it is
    // still running. Throws if it was ended by a signal, naming the signal.
    std::optional<int> wait_exit(Milliseconds timeout);
    void kill();  // SIGKILL, then waits for it
    // What it has written to its standard error so far.
    std::string standard_error() const;
    // Its standard error is a diagnostic, not a sign of a bad run (another tool's).
    void allow_standard_error() { standard_error_allowed_ = true; }

    // What the tests do with a process that wrote to its standard error when it should not
    // have: called with the program and the text. Returns the handler it replaces.
    using StandardErrorHandler = std::function<void(const std::string& program, const std::string& text)>;
    static StandardErrorHandler on_standard_error(StandardErrorHandler handler);

    // A figure of its /proc/PID/status in KiB ("VmRSS", "VmHWM"); throws when it has none.
    long status_kib(const std::string& field) const;

private:
    bool reap(int options);  // true once the process has ended and its status is kept

    std::string program_;
    pid_t pid_ = -1;
    std::optional<int> status_;  // the wait status, once reaped
    int standard_error_fd_ = -1;  // an anonymous file the process writes its standard error to
    bool standard_error_allowed_ = false;
};

}  // namespace orv::x11
