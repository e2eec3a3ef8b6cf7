// The X11 clipboard's decisions, without Xlib.
#include "x11/x11_selection.h"

namespace orv::backend::x11 {

// Three functions with no shared state: a conversion that gives up as a whole at the first
// character it cannot carry, a comparison of times, and the rewriting of a list through a
// callback.
std::optional<std::string> Latin1FromUtf8(std::string_view utf8) {
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            latin1 += char(lead);
            continue;
        }
        // U+0080 to U+00FF are the two-byte sequences that lead with C2 or C3.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 == utf8.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // C3 A9 gives (3 << 6) | 0x29, which is E9.
        latin1 += char((lead & 0x03) << 6 | (next & 0x3F));
    }
    return latin1;
}

bool AtOrAfter(std::uint32_t time, std::uint32_t owned_since) {
    // The unsigned difference wraps with the clock: 5 against 0xFFFFFFF0 gives 21, so it counts as
    // later.
    return time == 0 || std::uint32_t(time - owned_since) < 0x80000000u;
}

std::vector<long> AnswerPairs(const std::vector<long>& pairs, const std::function<bool(long, long)>& convert) {
    std::vector<long> answer;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const long target = pairs[i], property = pairs[i + 1];
        answer.push_back(target);
        // The test for 0 comes first, so convert is not called without a property to write.
        answer.push_back(property != 0 && convert(target, property) ? property : 0);
    }
    return answer;
}

}  // namespace orv::backend::x11
