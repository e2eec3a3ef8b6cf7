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
#include "panel_layout.h"

namespace orv::e2e {
namespace {

using test::PanelLayout;

RECT as_rect(const test::Box& b) { return {b.left, b.top, b.left + b.width, b.top + b.height}; }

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

class PanelAtDensity : public ProgramTest, public testing::WithParamInterface<PanelLayout> {};

TEST_P(PanelAtDensity, IsScaledFromItsDefinitionWhileTheMeasurementStaysInDevicePixels) {
    const PanelLayout& want = GetParam();
    ASSERT_EQ(screen_density(), want.ppi) << "the desktop must have the density this case is about";
    const HWND panel = wait_for_window(program.pid(), "TForm2");
    ASSERT_NE(panel, nullptr);
    const HWND label = FindWindowExA(panel, nullptr, "Static", nullptr);
    const HWND slider = FindWindowExA(panel, nullptr, "msctls_trackbar32", nullptr);
    ASSERT_TRUE(label && slider);

    const SIZE client = client_size(panel);
    EXPECT_EQ(client.cx, want.client_width);
    EXPECT_EQ(client.cy, want.client_height);
    const RECT l = child_rect(label), s = child_rect(slider), want_l = as_rect(want.label), want_s = as_rect(want.slider);
    EXPECT_TRUE(EqualRect(&l, &want_l)) << "label at " << describe(l) << ", expected " << describe(want_l);
    EXPECT_TRUE(EqualRect(&s, &want_s)) << "slider at " << describe(s) << ", expected " << describe(want_s);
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

INSTANTIATE_TEST_SUITE_P(Densities, PanelAtDensity, testing::ValuesIn(test::kPanelLayouts),
                         [](const testing::TestParamInfo<PanelLayout>& i) { return "ppi" + std::to_string(i.param.ppi); });

}  // namespace
}  // namespace orv::e2e
