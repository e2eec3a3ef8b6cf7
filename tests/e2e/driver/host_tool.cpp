// Host programs through the host shell, finished when their status file is complete.
#include "host_tool.h"

#include "options.h"
#include "windows.h"

namespace orv::e2e {

namespace {

std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// One argument as the Windows command-line parser (which Wine also uses to build the
// host program's argv) reads it back; the arguments here hold no quotes or backslashes.
std::wstring quoted(const std::string& s) { return L"\"" + widen(s) + L"\""; }

// The whole of a file, or nothing when it cannot be opened.
std::optional<std::string> read_whole(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(f);
    return text;
}

}  // namespace

std::optional<std::string> run_host_tool(const std::string& tool, const std::vector<std::string>& args,
                                         DWORD timeout_ms) {
    const Options& o = options();
    if (tool.empty() || o.scratch_dir.empty()) return std::nullopt;
    static int serial = 0;
    const std::string marker =
        o.scratch_dir + "/host-tool-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::wstring marker_path = windows_path(marker), output_path = windows_path(marker + ".out");
    DeleteFileW(marker_path.c_str());
    DeleteFileW(output_path.c_str());
    // sh -c SCRIPT sh MARKER TOOL ARGS...: runs the tool, its output to MARKER.out, then
    // writes its status to MARKER.
    std::wstring command = L"/bin/sh -c " + quoted("m=$1; shift; \"$@\" > \"$m.out\"; echo $? > \"$m\"") + L" sh " +
                           quoted(marker) + L" " + quoted(tool);
    for (const auto& a : args) command += L" " + quoted(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(windows_path("/bin/sh").c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return std::nullopt;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    std::string status;
    poll_until(
        [&] {
            status = read_whole(marker_path).value_or("");
            return status.find('\n') != std::string::npos;  // written completely
        },
        timeout_ms, 10);
    std::optional<std::string> output;
    if (status == "0\n") output = read_whole(output_path).value_or("");
    DeleteFileW(marker_path.c_str());
    DeleteFileW(output_path.c_str());
    return output;
}

}  // namespace orv::e2e
