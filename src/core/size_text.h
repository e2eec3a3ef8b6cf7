// The measurement as both windows show it: outer width and height joined by "/" and
// followed by " px", e.g. "960/540 px".
#pragma once

#include <string>

namespace orv {

inline std::string size_text(int width, int height) {
    return std::to_string(width) + "/" + std::to_string(height) + " px";
}

}  // namespace orv
