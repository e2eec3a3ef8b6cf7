// Host programs (X tools) run from the driver under Wine. Wine runs a non-Windows
// executable directly but gives no process handle for it, so the tool runs inside the host
// shell, which writes its standard output and then its exit status to files in the
// scratch folder; the driver waits for the status.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::e2e {

// Runs the host program `tool` (a host path) with `args` (which hold no quotes or
// backslashes) and waits for it: its standard output when it exited with 0; nothing when
// it failed, did not finish within `timeout_ms`, or there is no tool or scratch folder.
std::optional<std::string> run_host_tool(const std::string& tool, const std::vector<std::string>& args,
                                         DWORD timeout_ms);

}  // namespace orv::e2e
