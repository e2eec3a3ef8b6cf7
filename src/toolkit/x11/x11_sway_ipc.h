// What the X11 backend says to sway over its IPC socket and reads in its answers, kept free
// of sockets and Xlib so that the native tests check it on answers as malformed as any: the
// messages' framing (i3's: the magic "i3-ipc", then the payload's length and the message's
// type, each 32 bits in this machine's byte order), the command that moves a window, and
// what a command's answer, the workspaces and the tree say. Every figure in an answer came
// from another program: each is checked before any arithmetic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Backend.h"

namespace orv::backend::x11::sway {

constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetWorkspaces = 1;
constexpr std::uint32_t kGetTree = 4;
constexpr std::size_t kHeaderSize = 14;  // the magic, the length, the type

// A message of `type` carrying `payload`, ready to be written to the socket.
std::string Message(std::uint32_t type, std::string_view payload);

// The length and type a message's header announces; none unless it is kHeaderSize bytes
// that begin with the magic.
struct Header {
    std::uint32_t length = 0, type = 0;
};
std::optional<Header> HeaderFrom(std::string_view bytes);

// The command that moves the floating window with the X id `window` so that its frame's
// top-left corner (sway's title bar and border included) is at (left, top). Only numbers
// go into it.
std::string MoveCommand(unsigned long window, int left, int top);

// The command that shows the window with the X id `window` at `alpha` of 255. The fraction
// goes in thousandths with an exponent ("502e-3"), which sway reads the same whatever its
// locale's decimal point.
std::string OpacityCommand(unsigned long window, std::uint8_t alpha);

// Nothing where the answer to RUN_COMMAND says that every command succeeded; otherwise
// what went wrong, in words: sway's own error, or that the answer is not one.
std::optional<std::string> CommandFailure(std::string_view answer);

// The area sway leaves windows on `monitor` (the output less its bar) from the answer to
// GET_WORKSPACES: the focused workspace's rectangle where it meets the monitor, else the
// first visible one that does, clipped to the monitor; none where no workspace is shown
// there or the answer makes no sense.
std::optional<Bounds> WorkspaceArea(std::string_view answer, const Bounds& monitor);

// What the tree (GET_TREE's answer) tells of the X window `window`: whether it is there,
// whether it floats, and the frame sway draws round it (left, right, top, bottom, as
// _NET_FRAME_EXTENTS counts them), from its container's rect (which leaves the title bar
// out, as i3's does), deco_rect (the title bar) and window_rect (the content within).
struct WindowInTree {
    bool floating = false;
    std::array<int, 4> extents{};
};
struct TreeAnswer {
    bool readable = false;                // the answer is a tree at all
    std::optional<WindowInTree> window;  // none while sway has not taken the window in
};
TreeAnswer FindWindow(std::string_view answer, unsigned long window, const Bounds& root);

}  // namespace orv::backend::x11::sway
