// The X11 driver tests' entry point: GoogleTest's flags, then --peer=PATH.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "peer.h"

namespace orv::x11 {

namespace {
std::string peer_path;
}

const std::string& peer_program() { return peer_path; }

std::string ruler_title(int width, int height) {
    return "Orvanthelix: " + std::to_string(width) + "/" + std::to_string(height) + " px";
}

}  // namespace orv::x11

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--peer=", 0) == 0) {
            orv::x11::peer_path = arg.substr(7);
        } else {
            std::fprintf(stderr, "orv_x11_peer_tests: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (orv::x11::peer_path.empty()) {
        std::fprintf(stderr, "usage: orv_x11_peer_tests [gtest flags] --peer=PATH\n");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    // A filter that matches nothing would otherwise pass silently.
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "orv_x11_peer_tests: no test matches the filter\n");
        return 1;
    }
    return result;
}
