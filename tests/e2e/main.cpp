// The driver's entry point: GoogleTest's flags, then --program=EXE, --picture=PNG and,
// for mouse drags, --x-input=TOOL and --scratch=DIR, and to read the clipboard as X
// programs do, --x-clipboard=TOOL (host paths; see driver/host_tool.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/options.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    orv::e2e::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--program=", 0) == 0) o.program = orv::e2e::windows_path(arg.substr(10));
        else if (arg.rfind("--picture=", 0) == 0) o.picture = orv::e2e::windows_path(arg.substr(10));
        else if (arg.rfind("--x-input=", 0) == 0) o.x_input_tool = arg.substr(10);
        else if (arg.rfind("--scratch=", 0) == 0) o.scratch_dir = arg.substr(10);
        else if (arg.rfind("--x-clipboard=", 0) == 0) o.x_clipboard_tool = arg.substr(14);
        else {
            std::fprintf(stderr, "orv_e2e: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (o.program.empty() || o.picture.empty()) {
        std::fprintf(stderr, "usage: orv_e2e [gtest flags] --program=EXE --picture=PNG [--x-input=TOOL --scratch=DIR] [--x-clipboard=TOOL]\n");
        return 2;
    }
    orv::e2e::set_options(std::move(o));
    const int result = RUN_ALL_TESTS();
    // A filter that matches nothing would otherwise pass silently.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "orv_e2e: no test matches the filter\n");
        return 1;
    }
    return result;
}
