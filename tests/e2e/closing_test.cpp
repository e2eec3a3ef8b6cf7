// Ending the program: releasing Esc in the measuring window ends it with exit code 0,
// whatever modifier is held; pressing Esc alone does not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/input.h"
#include "driver/options.h"
#include "driver/process.h"
#include "driver/program_test.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

class Closing : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(bring_to_front(form)) << "cannot make the measuring window the foreground window";
    }
    void TearDown() override {
        // Never leave a key held for the next test.
        for (WORD vk : {VK_ESCAPE, VK_SHIFT, VK_CONTROL, VK_MENU}) key_up(vk);
    }
};

// One program for each way of releasing Esc, so that a failure of one says nothing of the others.
struct EscRelease {
    const char* name;
    std::vector<WORD> held;
};

void PrintTo(const EscRelease& e, std::ostream* os) { *os << e.name; }

class ClosingByEsc : public Closing, public testing::WithParamInterface<EscRelease> {};

TEST_P(ClosingByEsc, ReleasingEscEndsTheProgramWithExitCodeZero) {
    const std::vector<WORD>& held = GetParam().held;
    for (WORD vk : held) key_down(vk);
    key_down(VK_ESCAPE);
    key_up(VK_ESCAPE);
    const std::optional<DWORD> code = program.wait_exit(5000);
    for (auto it = held.rbegin(); it != held.rend(); ++it) key_up(*it);
    EXPECT_EQ(code, std::optional<DWORD>(0)) << (code ? "wrong exit code" : "still running 5 s after the release");
}

const EscRelease esc_releases[] = {{"Esc", {}}, {"ShiftEsc", {VK_SHIFT}}, {"CtrlEsc", {VK_CONTROL}},
                                   {"AltEsc", {VK_MENU}}, {"CtrlShiftEsc", {VK_CONTROL, VK_SHIFT}}};
INSTANTIATE_TEST_SUITE_P(Modifiers, ClosingByEsc, testing::ValuesIn(esc_releases),
                         [](const testing::TestParamInfo<EscRelease>& i) { return std::string(i.param.name); });

TEST_F(Closing, HoldingEscDoesNothingUntilItIsReleased) {
    key_down(VK_ESCAPE);
    settle(300);
    EXPECT_TRUE(program.running()) << "the program ended on the key press";
    EXPECT_TRUE(IsWindow(form) && IsWindowVisible(form));
    // Auto-repeat: more presses without a release still end nothing.
    key_down(VK_ESCAPE);
    key_down(VK_ESCAPE);
    settle(300);
    EXPECT_TRUE(program.running()) << "the program ended on a repeated key press";
    key_up(VK_ESCAPE);
    EXPECT_EQ(program.wait_exit(5000), std::optional<DWORD>(0));
}

TEST_F(Closing, OtherKeysLeaveTheProgramRunning) {
    for (WORD vk : {WORD{VK_RETURN}, WORD{VK_SPACE}, WORD{'Q'}, WORD{VK_F4}}) {
        key_down(vk);
        key_up(vk);
    }
    settle(400);
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(IsWindow(form) && IsWindowVisible(form));
}

}  // namespace
}  // namespace orv::e2e
