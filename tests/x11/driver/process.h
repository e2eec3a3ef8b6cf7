// Starting a program under test, waiting for its end, and making sure it never outlives
// the test that started it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/connection.h"

namespace orv::x11 {

class Process {
public:
    // Starts argv[0] (looked up on PATH when it has no slash) with the rest as its
    // arguments, its standard error written to the file `errors` when one is named.
    // Throws a DriverError naming the program when it cannot be started.
    explicit Process(const std::vector<std::string>& argv, const std::string& errors = {});
    ~Process();  // kills the process if it is still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& program() const { return program_; }
    bool running();
    // Waits up to `timeout` for the process to end: its exit code, or nothing if it is
    // still running. Throws if it was ended by a signal, naming the signal.
    std::optional<int> wait_exit(Milliseconds timeout);
    void kill();  // SIGKILL, then waits for it

private:
    bool reap(int options);  // true once the process has ended and its status is kept

    std::string program_;
    pid_t pid_ = -1;
    std::optional<int> status_;  // the wait status, once reaped
};

}  // namespace orv::x11
