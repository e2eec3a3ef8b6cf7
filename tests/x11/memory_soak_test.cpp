// The native program's memory through long use: resized 8,000 times from outside, through
// the window manager, its resident set (VmRSS, as /proc tells it) after the last resize
// must be within 256 KiB of what it was after the first thousand, each read with the
// ruler back at its first size. A bound on memory, not on time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "driver/connection.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/windows.h"
#include "peer.h"

namespace orv::x11 {
namespace {

TEST(ProgramMemory, TheResidentSetStaysFlatThroughEightThousandResizes) {
    constexpr int kFirst = 1000, kAll = 8000;
    constexpr long kAllowedKib = 256;
    ProgramOnDesktop desktop({program_path()});
    Connection& x = desktop.x;
    Process& program = desktop.program;
    const Window ruler = desktop.ruler;
    const Rect first = geometry(x, ruler);
    // Resizes the ruler and waits until its title names the new size.
    const auto resize_to = [&](const Rect& size) {
        move_resize(x, ruler, size);
        const std::string want = ruler_title(size.width, size.height);
        return wait_until(x, [&] { return wm_name(x, ruler) == want; }, 5000ms, 1ms);
    };
    // With the ruler back at its first size and painted, the picture is the same at every
    // reading: what differs is what the resizes between them left behind.
    const auto settled_kib = [&] {
        EXPECT_TRUE(resize_to(first));
        std::this_thread::sleep_for(300ms);
        return program.status_kib("VmRSS");
    };

    const long started = settled_kib();
    // The cycle's largest size first: the room the picture keeps is then all taken.
    ASSERT_TRUE(resize_to(largest_varied_size(first.x, first.y)));
    long after_first = 0;
    for (int i = 1; i <= kAll; ++i) {
        const Rect size = varied_size(i, first.x, first.y);
        ASSERT_TRUE(resize_to(size)) << "resize " << i << " to " << to_string(size) << ": the title stayed \""
                                     << wm_name(x, ruler).value_or("") << "\"";
        if (i == kFirst) after_first = settled_kib();
    }
    const long at_end = settled_kib();
    std::printf("[  MEMORY  ] resident set after start-up %ld KiB, after %d resizes %ld KiB, after %d %ld KiB\n",
                started, kFirst, after_first, kAll, at_end);
    EXPECT_LE(at_end - after_first, kAllowedKib)
        << "KiB more after " << kAll << " resizes than after " << kFirst << " (" << after_first << " KiB then, "
        << at_end << " KiB at the end, " << started << " KiB after start-up)";
    EXPECT_TRUE(program.running());
}

}  // namespace
}  // namespace orv::x11
