// What the client area shows: the picture scaled into the largest square at the
// top-left, blended over the face colour, and the face colour elsewhere. The expected
// pixels come from the core's renderer; the actual ones from a screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <vector>

#include "driver/options.h"
#include "driver/process.h"
#include "driver/program_test.h"
#include "driver/screenshot.h"
#include "driver/windows.h"
#include "png/png_decoder.h"
#include "raster.h"

namespace orv::e2e {
namespace {

png::Image load_picture() {
    std::vector<std::uint8_t> bytes;
    if (FILE* f = _wfopen(options().picture.c_str(), L"rb")) {
        std::uint8_t buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    } else {
        ADD_FAILURE() << "cannot open the picture";
    }
    png::DecodeResult decoded = png::decode(bytes);
    EXPECT_TRUE(decoded) << "cannot decode the picture: " << decoded.message;
    return decoded.image;
}

// How far a screenshot is from the expected pixels.
struct Difference {
    std::size_t wrong = 0;  // pixels off by more than the tolerance
    int x = -1, y = -1;     // the first of them
    std::uint32_t expected = 0, actual = 0;
};

Difference compare(std::span<const std::uint32_t> expected, std::span<const std::uint32_t> actual, int width,
                   int tolerance) {
    Difference d;
    if (actual.size() != expected.size()) {
        d.wrong = expected.size();
        return d;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (channel_distance(expected[i], actual[i]) <= tolerance) continue;
        if (d.wrong++ == 0) {
            d.x = static_cast<int>(i % width);
            d.y = static_cast<int>(i / width);
            d.expected = expected[i];
            d.actual = actual[i];
        }
    }
    return d;
}

class Drawing : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        picture = load_picture();
        ASSERT_GT(picture.width, 0u);
    }
    png::Image picture;
};

TEST_F(Drawing, ClientAreaShowsThePictureInTheLargestSquareOverTheFaceColour) {
    const SIZE clients[] = {{500, 260}, {260, 500}, {128, 128}, {300, 300}, {64, 200}, {201, 37}};
    const int tolerance = 2;
    const std::uint32_t face = face_colour();
    for (const SIZE& client : clients) {
        SCOPED_TRACE(testing::Message() << "client " << client.cx << "x" << client.cy);
        // Well inside the work area and clear of the taskbar.
        ASSERT_TRUE(move_and_wait(form, 40, 40));
        const SIZE outer = outer_size(form), inner = client_size(form);
        ASSERT_TRUE(resize_and_wait(form, client.cx + outer.cx - inner.cx, client.cy + outer.cy - inner.cy));
        ASSERT_TRUE(poll_until(
            [&] {
                const SIZE s = client_size(form);
                return s.cx == client.cx && s.cy == client.cy;
            },
            2000));

        raster::PixelBuffer expected;
        raster::render(picture, face, client.cx, client.cy, expected);
        // Painting follows the resize at its own pace: take screenshots until one matches.
        std::vector<std::uint32_t> actual;
        Difference diff;
        poll_until(
            [&] {
                actual = grab_screen(client_screen_rect(form));
                diff = compare(expected.pixels, actual, client.cx, tolerance);
                return diff.wrong == 0;
            },
            3000, 100);
        EXPECT_EQ(diff.wrong, 0u) << "first wrong pixel at (" << diff.x << "," << diff.y << "): expected 0x"
                                  << std::hex << diff.expected << ", on screen 0x" << diff.actual;
    }
}

}  // namespace
}  // namespace orv::e2e
