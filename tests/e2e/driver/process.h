// Starting the program under test and making sure it never outlives a test.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::e2e {

class Program {
public:
    // Starts `exe` with `args` (each quoted on the command line). Throws on failure.
    Program(const std::wstring& exe, const std::vector<std::wstring>& args = {});
    ~Program();  // terminates the process if it is still running
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD pid() const { return pid_; }
    bool running() const;
    // Waits up to `timeout_ms` for the process to end; its exit code, or nothing on timeout.
    std::optional<DWORD> wait_exit(DWORD timeout_ms) const;
    void terminate();

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

}  // namespace orv::e2e
