// The program at other screen densities, as a user of such a screen meets it: the control
// panel laid out for the density (its client area, label and slider scaled from the
// 96-pixels-per-inch definition), while the measuring window and both readouts stay in
// device pixels.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "driver/process.h"
#include "driver/program_test.h"
#include "driver/windows.h"

namespace orv::e2e {
namespace {

struct Layout {
    int ppi;
    SIZE panel_client;
    RECT label, slider;  // in the panel's client coordinates
    int thumb;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.ppi << " ppi"; }

// A child's rectangle in its parent's client coordinates.
RECT child_rect(HWND child) {
    RECT r = window_rect(child);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class PanelAtDensity : public ProgramTest, public testing::WithParamInterface<Layout> {};

TEST_P(PanelAtDensity, IsScaledFromItsDefinitionWhileTheMeasurementStaysInDevicePixels) {
    const Layout& want = GetParam();
    ASSERT_EQ(screen_density(), want.ppi) << "the desktop must have the density this case is about";
    const HWND panel = wait_for_window(program.pid(), "TForm2");
    ASSERT_NE(panel, nullptr);
    const HWND label = FindWindowExA(panel, nullptr, "Static", nullptr);
    const HWND slider = FindWindowExA(panel, nullptr, "msctls_trackbar32", nullptr);
    ASSERT_TRUE(label && slider);

    const SIZE client = client_size(panel);
    EXPECT_EQ(client.cx, want.panel_client.cx);
    EXPECT_EQ(client.cy, want.panel_client.cy);
    const RECT l = child_rect(label), s = child_rect(slider);
    EXPECT_TRUE(EqualRect(&l, &want.label)) << "label at " << describe(l) << ", expected " << describe(want.label);
    EXPECT_TRUE(EqualRect(&s, &want.slider)) << "slider at " << describe(s) << ", expected " << describe(want.slider);
    EXPECT_EQ(int(SendMessageA(slider, TBM_GETTHUMBLENGTH, 0, 0)), want.thumb);

    // The measurement: half the 1920 x 1080 screen, centred over the 40-pixel taskbar.
    const RECT form_rect = window_rect(form), panel_rect = window_rect(panel);
    EXPECT_EQ(form_rect.left, 480);
    EXPECT_EQ(form_rect.top, 250);
    EXPECT_EQ(form_rect.right - form_rect.left, 960);
    EXPECT_EQ(form_rect.bottom - form_rect.top, 540);
    EXPECT_TRUE(wait_title_matches_size(form).agree);
    EXPECT_EQ(window_text(form), "Orvanthelix: 960/540 px");
    EXPECT_EQ(window_text(label), "960/540 px");
    EXPECT_EQ(panel_rect.left, 480) << "the panel sits at the measuring window's Left";
    EXPECT_EQ(panel_rect.top, 790) << "and at its Top + Height";
}

const Layout layouts[] = {
    {96, {341, 65}, {0, 0, 341, 36}, {0, 36, 341, 65}, 20},
    {120, {426, 81}, {0, 0, 426, 45}, {0, 45, 426, 81}, 25},
    {144, {512, 98}, {0, 0, 512, 54}, {0, 54, 512, 98}, 30},
    {192, {682, 130}, {0, 0, 682, 72}, {0, 72, 682, 130}, 40},
};
INSTANTIATE_TEST_SUITE_P(Densities, PanelAtDensity, testing::ValuesIn(layouts),
                         [](const testing::TestParamInfo<Layout>& i) { return "ppi" + std::to_string(i.param.ppi); });

}  // namespace
}  // namespace orv::e2e
