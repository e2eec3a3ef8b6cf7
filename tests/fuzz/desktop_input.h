// The fuzz input of the desktop arithmetic: a desktop as the X11 backend reads it from the
// server, written as bytes. The root's size is 2 bytes each way (the server's own, at 0,0,
// 1 to 65535 pixels as the protocol counts them). Every other figure is a monitor's (an
// int, as Xlib hands them over; any client can set RandR's monitors) or a property's item
// (a long), each written as a tag byte and what it names: the figure itself, little-endian
// in 8, 4 or 2 bytes, or one byte choosing an edge of the ranges the arithmetic must not
// step over (int's, long's, the protocol's 16 bits) and one more to step from it, so that
// the fuzzer reaches those edges as often as the middle. Each list starts with a one-byte
// count; what is left at the end is RESOURCE_MANAGER's text. Bytes that run out read as
// zeros, so every input is a desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "x11/x11_desktop.h"

namespace orv::fuzz {

struct DesktopInput {
    backend::Bounds root;
    std::vector<backend::x11::Monitor> randr;
    std::vector<backend::Bounds> xinerama;
    // Properties' items as read: _NET_CURRENT_DESKTOP, the current desktop's
    // _GTK_WORKAREAS_D<n>, _NET_WORKAREA, each dock's strut and a window's _NET_FRAME_EXTENTS.
    std::vector<long> current_desktop, per_monitor, net_workarea, frame_extents;
    std::vector<std::vector<long>> struts;
    int point_x = 0, point_y = 0;  // a window's corner, for the monitor that shows it
    std::string resources;
};

class DesktopReader {
public:
    DesktopReader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

    DesktopInput Read() {
        DesktopInput in;
        in.root.width = RootSize(), in.root.height = RootSize();
        for (std::size_t n = Count(); n > 0; --n) in.randr.push_back({Rectangle(), Byte() % 2 == 1});
        for (std::size_t n = Count(); n > 0; --n) in.xinerama.push_back(Rectangle());
        in.current_desktop = Longs();
        in.per_monitor = Longs();
        in.net_workarea = Longs();
        in.frame_extents = Longs();
        for (std::size_t n = Count(); n > 0; --n) in.struts.push_back(Longs());
        in.point_x = Int(), in.point_y = Int();
        in.resources.assign(reinterpret_cast<const char*>(at_), std::size_t(end_ - at_));
        return in;
    }

private:
    std::uint8_t Byte() { return at_ < end_ ? *at_++ : 0; }
    std::uint64_t Unsigned(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{Byte()} << (8 * i);
        return v;
    }
    // A figure by its tag (see above), as the 64 bits of a long.
    std::int64_t Figure() {
        static constexpr std::int64_t kEdges[] = {0,          INT32_MAX, INT32_MIN, UINT32_MAX,
                                                  INT64_MAX,  INT64_MIN, 65535,     -65536};
        switch (Byte() % 4) {
            case 0: return std::int64_t(Unsigned(8));
            case 1: return std::int32_t(std::uint32_t(Unsigned(4)));
            case 2: return std::int16_t(std::uint16_t(Unsigned(2)));
            default: {
                const std::int64_t edge = kEdges[Byte() % 8];
                return std::int64_t(std::uint64_t(edge) + std::uint64_t(std::int64_t(std::int8_t(Byte()))));
            }
        }
    }
    int Int() { return int(std::int32_t(std::uint32_t(std::uint64_t(Figure())))); }
    long Long() { return long(Figure()); }
    int RootSize() { return 1 + int(Unsigned(2) % 65535); }
    std::size_t Count() { return Byte() % 16; }
    backend::Bounds Rectangle() {
        const int x = Int(), y = Int(), w = Int(), h = Int();
        return {x, y, w, h};
    }
    std::vector<long> Longs() {
        std::vector<long> v(Count());
        for (long& item : v) item = Long();
        return v;
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// The bytes DesktopReader reads back as `in` (its root at 0,0, counts of at most 15 items).
class DesktopWriter {
public:
    std::vector<std::uint8_t> Write(const DesktopInput& in) {
        Unsigned(std::uint64_t(in.root.width - 1), 2), Unsigned(std::uint64_t(in.root.height - 1), 2);
        Byte(in.randr.size());
        for (const backend::x11::Monitor& m : in.randr) Rectangle(m.bounds), Byte(m.primary);
        Byte(in.xinerama.size());
        for (const backend::Bounds& head : in.xinerama) Rectangle(head);
        for (const std::vector<long>* list : {&in.current_desktop, &in.per_monitor, &in.net_workarea, &in.frame_extents})
            Longs(*list);
        Byte(in.struts.size());
        for (const std::vector<long>& strut : in.struts) Longs(strut);
        Figure(in.point_x), Figure(in.point_y);
        bytes_.insert(bytes_.end(), in.resources.begin(), in.resources.end());
        return bytes_;
    }

private:
    void Byte(std::size_t v) { bytes_.push_back(std::uint8_t(v)); }
    void Unsigned(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) bytes_.push_back(std::uint8_t(v >> (8 * i)));
    }
    void Figure(std::int64_t v) { Byte(0), Unsigned(std::uint64_t(v), 8); }
    void Rectangle(const backend::Bounds& b) {
        for (int v : {b.left, b.top, b.width, b.height}) Figure(v);
    }
    void Longs(const std::vector<long>& v) {
        Byte(v.size());
        for (long item : v) Figure(item);
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace orv::fuzz
