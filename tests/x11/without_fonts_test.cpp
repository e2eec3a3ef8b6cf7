// The native program on a machine without a scalable font, as a user meets it: fontconfig
// reads a configuration of the test's own with no font at all, or only a bitmap "Tahoma".
// The program still starts, shows and titles both windows, draws its readout (in its
// built-in face, as the toolkit renders it in the same configuration), says in one line on
// standard error what it could not find and which package to install, and ends on Esc
// with exit code 0. Under the sanitizers that one line is all it may write.
#include <gtest/gtest.h>  // before Xlib, whose None would clash with it

#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>

#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/screen.h"
#include "driver/windows.h"
#include "fontconfig_file.h"
#include "peer.h"
#include "program_rendering.h"

namespace orv::x11 {
namespace {

constexpr std::uint32_t kFace = 0xF0F0F0;
constexpr Rect kLabel{0, 0, 341, 36};  // in the panel's client area, at 96 pixels per inch

// The configuration is made first: the program inherits it.
class ProgramWithoutFonts : public testing::TestWithParam<test::NoScalableFont>, public ProgramOnDesktop {
protected:
    ProgramWithoutFonts()
        : ProgramOnDesktop({program_path()}, [](Connection&) { return std::make_shared<test::FontconfigFile>(GetParam().fonts); }) {}
};

TEST_P(ProgramWithoutFonts, ShowsItsWindowsAndReadoutSaysWhatToInstallAndEndsOnEsc) {
    const Rect g = geometry(x, ruler);
    EXPECT_TRUE(wait_until(x, [&] { return title(x, ruler) == ruler_title(g.width, g.height); }, 3000ms))
        << "the ruler is titled " << title(x, ruler).value_or("(nothing)");
    EXPECT_EQ(title(x, panel), "Orvanthelix");

    const std::string readout = std::to_string(g.width) + "/" + std::to_string(g.height) + " px";
    const std::vector<std::uint32_t> want = RenderLabel(readout, kLabel.width, kLabel.height, kFace);
    Image shot;
    int wrong = 0;
    wait_until(x, [&] {  // the window manager may still be placing the panel
        const Rect client = geometry(x, panel);
        shot = screenshot(x, {client.x + kLabel.x, client.y + kLabel.y, kLabel.width, kLabel.height});
        wrong = 0;
        for (std::size_t i = 0; i < want.size(); ++i) wrong += channel_distance(shot.pixels[i], want[i]) > 8;
        return wrong == 0;
    }, 3000ms);
    EXPECT_EQ(wrong, 0) << "pixels of the label that differ from the toolkit's rendering of \"" << readout << "\"";
    const auto inked = std::count_if(shot.pixels.begin(), shot.pixels.end(),
                                     [](std::uint32_t p) { return channel_distance(p, kFace) > 8; });
    EXPECT_GT(inked, 150) << "the readout is there at all";

    activate(x, ruler);
    input.tap({XK_Escape});
    EXPECT_EQ(program.wait_exit(5000ms), std::optional<int>(0));

    program.allow_standard_error();  // the one line, checked here
    const std::string said = program.standard_error();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("orvanthelix: ", 0), 0u) << said;
    EXPECT_NE(said.find("\"Tahoma\""), std::string::npos) << "names the font not found: " << said;
    EXPECT_NE(said.find("the Debian package " ORV_FONT_PACKAGE), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(WithoutFonts, ProgramWithoutFonts, testing::ValuesIn(test::kNoScalableFonts),
                         [](const testing::TestParamInfo<test::NoScalableFont>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::x11
