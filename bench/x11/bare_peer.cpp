// The smallest honest program that does the window-system work of the ruler on X11:
// a translucent, undecorated, always-on-top 960x540 window centred in the work area that
// names its size in its title on every ConfigureNotify, and a decorated panel below it,
// both painted from pixel buffers. Esc (released) or the window manager's close ends it.
// It is the peer of the benchmarks and the subject of the test driver's own tests.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Connects to the X server, places two windows in the work area and repaints them from one event
// loop until Esc or a close request. Each window is paired with a Surface, whose buffer must have
// the window's current size before paint sends it. A resize of the ruler first updates its title,
// then its buffer, then both pictures. Window properties are written before mapping, so the window
// manager finds them when it first takes the windows over.
constexpr int ruler_width = 960, ruler_height = 540;
constexpr int panel_width = 400, panel_height = 160, panel_gap = 40;
// Dividing first is exact (0xFFFFFFFF / 255 = 0x01010101) and keeps the product, 0x96969696,
// within 32 bits.
constexpr unsigned long opacity_150 = 0xFFFFFFFFul / 255 * 150;
constexpr std::uint32_t ruler_colour = 0x2E86C1, panel_colour = 0xF0F0F0;

struct Area {
    int x, y, width, height;
};

// A window and the buffer it is painted from, kept at the window's size.
struct Surface {
    Window window = 0;
    std::uint32_t colour = 0;
    int width = 0, height = 0;
    // One 0x00RRGGBB value per pixel, in rows without padding; paint relies on this layout.
    std::vector<std::uint32_t> pixels;

    // Does nothing at an unchanged size, so a mere move costs no refill. Otherwise every pixel is
    // set to the colour again. The zero initial size makes the first call allocate.
    void resize(int w, int h) {
        if (w == width && h == height) return;
        width = w, height = h;
        pixels.assign(std::size_t(w) * std::size_t(h), colour);
    }
};

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// Starts from the whole screen and replaces it only if the property holds four 32-bit cardinals,
// so it still works without a window manager that publishes one. Only the first four values are
// requested, which are the first desktop's area.
Area work_area(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Window root = DefaultRootWindow(d);
    Area area{0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    if (XGetWindowProperty(d, root, atom(d, "_NET_WORKAREA"), 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits.
        const long* v = reinterpret_cast<long*>(data);
        area = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }
    // Freed outside the branch, because a property of the wrong type or format can also return
    // memory.
    if (data) XFree(data);
    return area;
}

void set_title(Display* d, Window w, const std::string& title) {
    XStoreName(d, w, title.c_str());
    XChangeProperty(d, w, atom(d, "_NET_WM_NAME"), atom(d, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

// The values must be longs, as Xlib expects for format 32, and the length counts items, not bytes.
void set_cardinals(Display* d, Window w, const char* name, Atom type, const std::vector<long>& values) {
    XChangeProperty(d, w, atom(d, name), type, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    int(values.size()));
}

// A top-level window with the properties both windows share, placed where asked.
Window make_window(Display* d, const Area& a, const char* title) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask | KeyReleaseMask;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), a.x, a.y, unsigned(a.width), unsigned(a.height), 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
    XClassHint cls{const_cast<char*>("orvanthelix"), const_cast<char*>("Orvanthelix")};
    XSetClassHint(d, w, &cls);
    XSizeHints size{};
    size.flags = USPosition | PPosition | PSize;
    size.x = a.x, size.y = a.y, size.width = a.width, size.height = a.height;
    XSetWMNormalHints(d, w, &size);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(d, w, &hints);
    // With this protocol set, a close request arrives as a ClientMessage that ends the loop in
    // main, instead of the connection being cut.
    Atom delete_window = atom(d, "WM_DELETE_WINDOW");
    XSetWMProtocols(d, w, &delete_window, 1);
    set_cardinals(d, w, "_NET_WM_STATE", XA_ATOM, {long(atom(d, "_NET_WM_STATE_ABOVE"))});
    set_title(d, w, title);
    return w;
}

// The XImage only borrows the Surface's buffer, so it must not go to XDestroyImage, which would
// free the vector's memory. XInitImage fills in the function pointers that Xlib's image calls use.
void paint(Display* d, GC gc, Surface& s) {
    XImage image{};
    image.width = s.width, image.height = s.height, image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(s.pixels.data());
    image.byte_order = LSBFirst, image.bitmap_unit = 32, image.bitmap_bit_order = LSBFirst, image.bitmap_pad = 32;
    image.depth = 24, image.bits_per_pixel = 32, image.bytes_per_line = s.width * 4;
    image.red_mask = 0xFF0000, image.green_mask = 0x00FF00, image.blue_mask = 0x0000FF;
    XInitImage(&image);
    XPutImage(d, s.window, gc, &image, 0, 0, 0, 0, unsigned(s.width), unsigned(s.height));
}

// paint describes its pixels with fixed masks and depth 24, so any other default visual is refused
// at the start.
bool screen_is_rgb24(Display* d) {
    const Visual* v = DefaultVisual(d, DefaultScreen(d));
    return DefaultDepth(d, DefaultScreen(d)) == 24 && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 &&
           v->blue_mask == 0x0000FF;
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bare_peer: cannot open the X display\n");
        return 1;
    }
    if (!screen_is_rgb24(d)) {
        std::fprintf(stderr, "bare_peer: the screen is not 24-bit RGB, which the buffers are laid out as\n");
        return 1;
    }
    const Area work = work_area(d);
    const Area ruler_area{work.x + (work.width - ruler_width) / 2, work.y + (work.height - ruler_height) / 2,
                          ruler_width, ruler_height};
    // Keeps the panel on screen in low work areas. At height 1080 from y 0 the ruler starts at 270
    // and the panel at min(850, 880) = 850; at height 1000 it is min(810, 800) = 800.
    const int panel_y = std::min(ruler_area.y + ruler_height + panel_gap, work.y + work.height - panel_height - panel_gap);
    const Area panel_area{work.x + (work.width - panel_width) / 2, panel_y, panel_width, panel_height};

    Surface ruler{make_window(d, ruler_area, "Orvanthelix: 960/540 px"), ruler_colour, 0, 0, {}};
    Surface panel{make_window(d, panel_area, "Orvanthelix"), panel_colour, 0, 0, {}};
    ruler.resize(ruler_width, ruler_height);
    panel.resize(panel_width, panel_height);
    set_cardinals(d, ruler.window, "_MOTIF_WM_HINTS", atom(d, "_MOTIF_WM_HINTS"), {2, 0, 0, 0, 0});  // no decorations
    set_cardinals(d, ruler.window, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, {long(opacity_150)});
    GC gc = XCreateGC(d, ruler.window, 0, nullptr);
    XMapWindow(d, ruler.window);
    XMapWindow(d, panel.window);

    const Atom protocols = atom(d, "WM_PROTOCOLS"), delete_window = atom(d, "WM_DELETE_WINDOW");
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ConfigureNotify && e.xconfigure.window == ruler.window) {
            // The title names the outer size, borders included, while the buffer below takes the
            // inner size, which is what gets painted.
            const int w = e.xconfigure.width + 2 * e.xconfigure.border_width;
            const int h = e.xconfigure.height + 2 * e.xconfigure.border_width;
            set_title(d, ruler.window, "Orvanthelix: " + std::to_string(w) + "/" + std::to_string(h) + " px");
            ruler.resize(e.xconfigure.width, e.xconfigure.height);
            paint(d, gc, ruler);
            paint(d, gc, panel);
        } else if (e.type == ConfigureNotify && e.xconfigure.window == panel.window) {
            panel.resize(e.xconfigure.width, e.xconfigure.height);
        } else if (e.type == Expose && e.xexpose.count == 0) {
            paint(d, gc, e.xexpose.window == ruler.window ? ruler : panel);
        } else if (e.type == KeyRelease && XLookupKeysym(&e.xkey, 0) == XK_Escape) {
            break;
        } else if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                   Atom(e.xclient.data.l[0]) == delete_window) {
            break;
        }
    }
    XCloseDisplay(d);
    return 0;
}
