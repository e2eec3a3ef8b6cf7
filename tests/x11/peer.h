// The program the tests drive, given on the command line as --peer=PATH, and what the
// tests know of it from outside: its names and the colours it fills its windows with.
#pragma once

#include <cstdint>
#include <string>

namespace orv::x11 {

const std::string& peer_program();

inline constexpr const char* peer_instance = "orvanthelix";
inline constexpr const char* peer_class = "Orvanthelix";
inline constexpr const char* panel_title = "Orvanthelix";
inline constexpr std::uint32_t ruler_fill = 0x2E86C1;
inline constexpr std::uint32_t panel_fill = 0xF0F0F0;

std::string ruler_title(int width, int height);  // "Orvanthelix: W/H px"

}  // namespace orv::x11
