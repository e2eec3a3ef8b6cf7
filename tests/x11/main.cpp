// The X11 tests' entry point: GoogleTest's flags, then --peer=PATH and/or --program=PATH.
// A program that writes to its standard error fails the test that started it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/process.h"
#include "peer.h"

namespace orv::x11 {

namespace {
std::string peer_path, program_file;
}

const std::string& peer_program() { return peer_path; }
const std::string& program_path() { return program_file; }

}  // namespace orv::x11

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A good run of a program says nothing on its standard error.
    orv::x11::Process::on_standard_error([](const std::string& program, const std::string& text) {
        ADD_FAILURE() << program << " wrote to its standard error:\n" << text;
    });
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--peer=", 0) == 0) {
            orv::x11::peer_path = arg.substr(7);
        } else if (arg.rfind("--program=", 0) == 0) {
            orv::x11::program_file = arg.substr(10);
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], arg.c_str());
            return 2;
        }
    }
    if (orv::x11::peer_path.empty() && orv::x11::program_file.empty()) {
        std::fprintf(stderr, "usage: %s [gtest flags] [--peer=PATH] [--program=PATH]\n", argv[0]);
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    // A filter that matches nothing would otherwise pass silently.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "%s: no test matches the filter\n", argv[0]);
        return 1;
    }
    return result;
}
