// Real input, as a user gives it: keys through SendInput, the mouse through the X server.
//
// The mouse goes through X because under Wine with a window manager a frame drag is
// handed to the window manager, which follows the real X pointer and ends the drag at
// once when no X button is down: a SendInput press on the frame starts and ends the
// sizing loop without moving anything. So the pointer is driven by a host X input tool
// (xdotool, which uses the XTEST extension), started as a host program: Wine runs a
// non-Windows executable directly, but gives no process handle for it, so completion
// is signalled by a marker file the tool's shell writes when it is done.
#pragma once

#include <windows.h>

namespace orv::e2e {

// Makes `h` the foreground window and waits until it is.
bool bring_to_front(HWND h, DWORD timeout_ms = 3000);

void key_down(WORD vk);
void key_up(WORD vk);

// Moves the X pointer to a screen position and waits until Windows reports it there.
bool mouse_move_to(POINT screen, DWORD timeout_ms = 3000);
// Presses or releases the left button; false if the X input tool did not run.
bool mouse_left_down();
bool mouse_left_up();
// Turns the wheel by `notches` under the pointer: positive away from the user.
bool mouse_wheel(int notches);

// Lets the input sent so far reach the program (there is no way to know when it has).
void settle(DWORD ms = 150);

}  // namespace orv::e2e
