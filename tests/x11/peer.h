// The programs the tests drive, given on the command line (the bare peer as --peer=PATH,
// the program itself as --program=PATH), and what the tests know of them from outside:
// their names and the colours the peer fills its windows with.
#pragma once

#include <cstdint>
#include <string>

#include "driver/program.h"  // the windows' titles (ruler_title)

namespace orv::x11 {

const std::string& peer_program();  // --peer=PATH
const std::string& program_path();  // --program=PATH: the program itself

inline constexpr const char* peer_instance = "orvanthelix";
inline constexpr const char* peer_class = "Orvanthelix";
inline constexpr std::uint32_t ruler_fill = 0x2E86C1;
inline constexpr std::uint32_t panel_fill = 0xF0F0F0;

}  // namespace orv::x11
