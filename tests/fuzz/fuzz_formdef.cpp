// libFuzzer target: arbitrary text into the form definition reader. Only orv::formdef::Error
// may come out of it (anything else escapes and ends the run as a crash), and a tree it
// returns must hold what the syntax promises: valid names, no duplicates within an object
// (compared without regard to case), nesting within the limit, and line numbers that grow
// from each object to its items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "formdef/form_definition.h"

namespace {

constexpr int kMaxDepth = 64;

void check(bool ok) {
    if (!ok) std::abort();
}

bool is_name(std::string_view s, bool dotted) {
    bool at_start = true;
    for (char c : s) {
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (c == '.' && dotted && !at_start) {
            at_start = true;
        } else if (alpha || (!at_start && digit)) {
            at_start = false;
        } else {
            return false;
        }
    }
    return !at_start;
}

std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::size_t walk(const orv::formdef::Object& object, int depth, int max_line) {
    check(depth <= kMaxDepth);
    check(is_name(object.name, false) && is_name(object.class_name, false));
    check(object.line >= 1 && object.line <= max_line);
    std::size_t bytes = 0;
    std::set<std::string> names;
    int last = object.line;
    for (const auto& p : object.properties) {
        check(is_name(p.name, true));
        check(names.insert(fold(p.name)).second);
        check(p.line > last && p.line <= max_line);
        last = p.line;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, orv::formdef::Binary>) {
                    for (auto c : v) bytes += static_cast<unsigned char>(c);
                } else if constexpr (std::is_same_v<T, orv::formdef::Identifier>) {
                    check(is_name(v.name, true));
                } else if constexpr (std::is_same_v<T, orv::formdef::Set>) {
                    for (const auto& e : v) check(is_name(e, false));
                }
            },
            p.value);
    }
    names.clear();
    last = object.line;
    for (const auto& child : object.children) {
        check(names.insert(fold(child.name)).second);
        check(child.line > last);
        last = child.line;
        bytes += walk(child, depth + 1, max_line);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    try {
        const auto root = orv::formdef::parse(text, "fuzz.dfm");
        volatile std::size_t sink = walk(root, 1, lines);
        (void)sink;
    } catch (const orv::formdef::Error& e) {
        check(e.file() == "fuzz.dfm");
        check(e.line() >= 1 && e.line() <= lines);
        check(std::string_view(e.what()).starts_with("fuzz.dfm:"));
    }
    return 0;
}
