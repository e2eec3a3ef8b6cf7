// Process control through CreateProcess and the process handle only.
#include "process.h"

#include <stdexcept>

namespace orv::e2e {

namespace {

// Quotes one argument the way the C runtime's command-line parser reads it back.
std::wstring quote(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the parser only in front of a quote, so a run of n there
        // becomes 2n + 1, the last one escaping the quote: one backslash goes out as three. Before
        // any other character the run is written unchanged.
        if (c == L'"') backslashes = backslashes * 2 + 1;
        out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // A run at the very end stands before the closing quote, so it is doubled; otherwise its last
    // backslash would escape that quote and the argument would run on.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

Program::Program(const std::wstring& exe, const std::vector<std::wstring>& args) {
    std::wstring command = quote(exe);
    for (const auto& a : args) command += L" " + quote(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw std::runtime_error("CreateProcess failed, error " + std::to_string(GetLastError()));
    CloseHandle(pi.hThread);
    // The process handle stays open until the destructor, which keeps the exit code readable after
    // the process has ended.
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
}

Program::~Program() {
    terminate();
    if (process_) CloseHandle(process_);
}

bool Program::running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Program::wait_exit(DWORD timeout_ms) const {
    if (WaitForSingleObject(process_, timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

void Program::terminate() {
    if (process_ && running()) {
        TerminateProcess(process_, 99);
        // TerminateProcess returns before the process is gone, hence the bounded wait.
        WaitForSingleObject(process_, 5000);
    }
}

}  // namespace orv::e2e
