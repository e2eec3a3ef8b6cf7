// What the X11 backend's clipboard decides without Xlib, so that the native tests check it
// on requests as malformed as another client may make them: the text as the STRING target
// carries it, whether a request is late enough for the ownership it is answered from, and
// the answer to a MULTIPLE request's list of target and property pairs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::backend::x11 {

// UTF-8 text in ISO Latin-1, as STRING holds it; nothing where it holds a character Latin-1
// lacks, or is not UTF-8.
std::optional<std::string> Latin1FromUtf8(std::string_view utf8);

// Whether a request stamped `time` (0 for CurrentTime, which is always answered) comes at or
// after `owned_since`: X server times are milliseconds in 32 bits, which wrap about every 49
// days, so the later of two is the one less than half the range ahead.
bool AtOrAfter(std::uint32_t time, std::uint32_t owned_since);

// A MULTIPLE request's pairs of target and property atoms, as its property holds them, each
// handed to `convert`, which writes the target's data into the property and says whether it
// did. A pair whose property is None (0), or whose target is refused, gets None as its
// property in the answer; an odd last item, which is no pair, is left out of it.
std::vector<long> AnswerPairs(const std::vector<long>& pairs, const std::function<bool(long target, long property)>& convert);

}  // namespace orv::backend::x11
