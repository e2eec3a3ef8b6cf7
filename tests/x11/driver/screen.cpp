// Screenshots through XGetImage of the root window, read through the default visual's
// channel masks, so that any TrueColor depth gives 0x00RRGGBB; or through the session's
// compositor where it takes them (compositor.h).
#include "driver/screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/compositor.h"
#include "driver/process.h"

namespace orv::x11 {

namespace {

// One channel of a pixel, scaled to 8 bits whatever the width of its mask.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    // A channel without bits would make the shift as wide as the type and `top` zero, a division
    // by zero below.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long top = (1ul << bits) - 1;
    // Adding half of `top` rounds to the nearest value. With a 5-bit mask `top` is 31, so 16 gives
    // (4080 + 15) / 31 = 132, and 31 gives 255.
    return std::uint32_t((value * 255 + top / 2) / top);
}

// Only a TrueColor pixel holds its colour in fixed bit fields. In a palette visual it is an index,
// and the masks would give nonsense.
Visual* true_colour_visual(Connection& c) {
    Visual* v = DefaultVisual(c.display(), DefaultScreen(c.display()));
    if (v->c_class != TrueColor)
        throw DriverError("the screen's default visual is not TrueColor (class " + std::to_string(v->c_class) +
                          "): its pixels cannot be read as colours");
    return v;
}

// The inverse of channel(), rounded the same way: 132 in a 5-bit channel gives (4092 + 127) / 255
// = 16, which channel() turns back into 132. On a screen with fewer than 8 bits a channel, a
// colour may therefore read back slightly changed.
unsigned long pixel_of(Visual* v, std::uint32_t rgb) {
    auto place = [](std::uint32_t eight, unsigned long mask) {
        const int bits = std::popcount(mask);
        return ((eight * ((1ul << bits) - 1) + 127) / 255) << std::countr_zero(mask);
    };
    return place((rgb >> 16) & 0xFF, v->red_mask) | place((rgb >> 8) & 0xFF, v->green_mask) |
           place(rgb & 0xFF, v->blue_mask);
}

}  // namespace

std::uint32_t Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw DriverError("pixel " + std::to_string(x) + "," + std::to_string(y) + " is outside a " +
                          std::to_string(width) + "x" + std::to_string(height) + " screenshot");
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

Image screenshot(Connection& c, const Rect& area) {
    const Rect screen = screen_rect(c);
    // An area may end exactly at the screen's edge. One that goes past it is refused here with
    // both rectangles named, before either way of taking the picture is tried.
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > screen.width ||
        area.y + area.height > screen.height)
        throw DriverError("cannot take a screenshot of " + to_string(area) + ": not inside the screen " +
                          to_string(screen));
    // The compositor's command comes before the visual is looked at, so the TrueColor demand holds
    // only for pictures read from the X server.
    if (const std::optional<std::string> command = compositor_screenshot_command())
        return compositor_screenshot(*command, area);
    Visual* v = true_colour_visual(c);
    ErrorTrap trap(c);
    XImage* image = XGetImage(c.display(), c.root(), area.x, area.y, unsigned(area.width), unsigned(area.height),
                              AllPlanes, ZPixmap);
    trap.check("taking a screenshot of " + to_string(area));
    if (!image) throw DriverError("taking a screenshot of " + to_string(area) + " gave no image");
    Image out{area.width, area.height, {}};
    out.pixels.reserve(std::size_t(area.width) * std::size_t(area.height));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Rows are the outer loop, so the pixels land in the order Image::at computes: y *
            // width + x.
            out.pixels.push_back(channel(p, v->red_mask) << 16 | channel(p, v->green_mask) << 8 |
                                 channel(p, v->blue_mask));
        }
    XDestroyImage(image);
    return out;
}

SolidWindow::SolidWindow(Connection& c, const Rect& area, std::uint32_t rgb, Kind kind) : connection_(c) {
    XSetWindowAttributes a{};
    a.override_redirect = kind == Kind::Unmanaged;
    // The window copies its visual from the root, so the pixel has to be built with the default
    // visual's masks.
    a.background_pixel = pixel_of(true_colour_visual(c), rgb);
    ErrorTrap trap(c);
    window_ = XCreateWindow(c.display(), c.root(), area.x, area.y, unsigned(area.width), unsigned(area.height), 0,
                            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    // The type is set before the window is mapped, because a window manager decides how to treat a
    // window when it is asked to map it.
    if (kind == Kind::Desktop) {
        const Atom desktop = c.atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        XChangeProperty(c.display(), window_, c.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
    }
    XMapWindow(c.display(), window_);
    XLowerWindow(c.display(), window_);
    trap.check("making a solid window " + to_string(area));
    // Mapping is asynchronous, and a window manager may delay it. Once the constructor returns,
    // the window is viewable.
    if (!wait_until(c, [&] { return viewable(c, window_); }, 3000ms))
        throw DriverError("the solid window " + to_string(area) + " was not mapped");
}

SolidWindow::~SolidWindow() {
    XDestroyWindow(connection_.display(), window_);
    // Waits until the server has handled the destruction, so that whatever follows no longer finds
    // the window on the screen.
    XSync(connection_.display(), False);
}

// The largest channel counts, not the sum: 0x102030 and 0x132025 differ by 3, 0 and 11, which
// gives 11.
int channel_distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

std::uint32_t blend(std::uint32_t front, std::uint32_t back, int alpha) {
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const int f = int((front >> shift) & 0xFF), b = int((back >> shift) & 0xFF);
        // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 gives (25600 + 12700 +
        // 127) / 255 = 150. Alpha 255 gives exactly the front and 0 exactly the back.
        out |= std::uint32_t((f * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

std::string read_text(const Image& image) {
    // mkdtemp replaces the X's in this array, so it must be writable, and each call gets a folder
    // of its own.
    char folder[] = "/tmp/orv-ocr-XXXXXX";
    if (!mkdtemp(folder)) throw DriverError("cannot make a folder for the OCR's files");
    const std::string dir = folder, picture = dir + "/text.pgm", answer = dir + "/text";
    {
        // Grey, three times the size, as OCR reads small screen text best.
        constexpr int kScale = 3;
        // The stream lives in this block so that it is closed, and the picture wholly written,
        // before tesseract opens it.
        std::ofstream out(picture, std::ios::binary);
        out << "P5\n" << image.width * kScale << " " << image.height * kScale << "\n255\n";
        for (int y = 0; y < image.height * kScale; ++y)
            for (int x = 0; x < image.width * kScale; ++x) {
                // Integer division repeats each pixel in a 3 by 3 block: columns 0 to 2 read pixel
                // 0, columns 3 to 5 pixel 1.
                const std::uint32_t p = image.at(x / kScale, y / kScale);
                // The weights add up to 100, so white stays 255 and the result fits one byte.
                out.put(char(((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100));
            }
    }
    // One line of text, read on one thread: tesseract's OpenMP workers spin while they wait
    // for each other, and beside other busy processes (a loaded machine, tests side by
    // side) one reading then takes longer than the 20 seconds given.
    Process ocr({"env", "OMP_THREAD_LIMIT=1", "tesseract", picture, answer, "--psm", "7"});
    ocr.allow_standard_error();  // its own notes on the picture
    const std::optional<int> code = ocr.wait_exit(20000ms);
    std::ifstream in(answer + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    // The files are removed before the exit code is judged, so a failed reading leaves nothing
    // behind. They go before the folder, as rmdir takes only an empty one.
    std::remove(picture.c_str());
    std::remove((answer + ".txt").c_str());
    rmdir(folder);
    // An empty `code`, when there is no exit status within the time given, also compares unequal
    // to 0 and throws.
    if (code != 0) throw DriverError("tesseract did not read the picture (" + ocr.standard_error() + ")");
    std::string s = text.str();
    // The form feed is in the set because tesseract ends a page with one. A picture without text
    // leaves only such characters, and the result is then an empty string.
    const auto first = s.find_first_not_of(" \t\r\n\f"), last = s.find_last_not_of(" \t\r\n\f");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

}  // namespace orv::x11
