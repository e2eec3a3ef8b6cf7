// sway's IPC messages and the reading of its answers (JSON), without sockets or Xlib.
#include "x11/x11_sway_ipc.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "x11/x11_desktop.h"

namespace orv::backend::x11::sway {

namespace {

// Builds the messages and command texts for sway and picks facts out of its answers. An answer is
// parsed whole by Reader into a tree of Json values, which CommandFailure, WorkspaceArea and
// FindWindow then search through Member, Whole and RectOf. Nothing is kept from one call to the
// next. Text that does not parse, or has another shape than expected, comes back as none, as an
// unreadable TreeAnswer or as a failure in words. These six bytes open a message both ways and
// have no terminating zero, so their length comes from sizeof.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};

// A JSON value as the answers hold them. An object keeps its members in order, a name for
// each value; a name met twice is found at its first.
struct Json {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;         // an array's items, or an object's values
    std::vector<std::string> names;  // an object's names, one for each value

    // Null both for a missing name and for a value that is no object, so a caller need not check
    // the kind first. The pointer is into items, so it holds only while this value lives
    // unchanged.
    const Json* Member(std::string_view name) const {
        if (kind != Kind::Object) return nullptr;
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? nullptr : &items[std::size_t(found - names.begin())];
    }
    bool IsTrue() const { return kind == Kind::Boolean && boolean; }
};

// A strict reader of RFC 8259's JSON, nested at most kDeepest levels (sway's trees are a
// handful deep), so that no answer runs the stack out.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The text must be one value with nothing but space after it: "[] x" is refused.
    std::optional<Json> Document() {
        Json value;
        if (!Value(value, 0)) return std::nullopt;
        SkipSpace();
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    static constexpr int kDeepest = 64;

    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    // Space before the character is skipped even when the answer is false.
    bool Take(char c) {
        SkipSpace();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    // Skips no space, which Escaped relies on: the second half of a surrogate pair must follow the
    // first directly. Near the end substr gives a shorter piece, which then does not match.
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // The outermost value is at depth 0; one at depth 64 is still read, one at 65 refused. The
    // kind is set before the rest is read, so after a false `out` may be half filled and must be
    // dropped.
    bool Value(Json& out, int depth) {
        if (depth > kDeepest) return false;
        SkipSpace();
        if (at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{': return Object(out, depth);
            case '[': return Array(out, depth);
            case '"': out.kind = Json::Kind::String; return String(out.text);
            case 't': out.kind = Json::Kind::Boolean, out.boolean = true; return Word("true");
            case 'f': out.kind = Json::Kind::Boolean, out.boolean = false; return Word("false");
            case 'n': out.kind = Json::Kind::Null; return Word("null");
            // Whatever starts no other value comes here, and Number refuses it unless it begins
            // with a digit or a minus sign.
            default: out.kind = Json::Kind::Number; return Number(out.number);
        }
    }

    // Entered with at_ on the brace. The name and its value are stored together once both are
    // read, which keeps names and items the same length, as Member needs.
    bool Object(Json& out, int depth) {
        out.kind = Json::Kind::Object;
        ++at_;
        if (Take('}')) return true;
        do {
            // String wants its quote exactly at at_, where Take and Value skip space themselves.
            SkipSpace();
            std::string name;
            Json value;
            if (!String(name) || !Take(':') || !Value(value, depth + 1)) return false;
            out.names.push_back(std::move(name));
            out.items.push_back(std::move(value));
        } while (Take(','));
        return Take('}');
    }

    bool Array(Json& out, int depth) {
        out.kind = Json::Kind::Array;
        ++at_;
        // The empty array has to be recognised here, because Value refuses a closing bracket. For
        // the same reason "[1,]" fails.
        if (Take(']')) return true;
        do {
            Json value;
            if (!Value(value, depth + 1)) return false;
            out.items.push_back(std::move(value));
        } while (Take(','));
        return Take(']');
    }

    // The grammar's number, converted whatever the locale.
    bool Number(double& out) {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        // A leading zero stands alone: of "01" only the 0 is taken, and the 1 left over makes the
        // caller fail.
        if (at_ < text_.size() && text_[at_] == '0') ++at_;
        else if (!digits()) return false;
        if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return false;
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return false;
        }
        const char* first = text_.data() + start;
        const auto [end, error] = std::from_chars(first, text_.data() + at_, out);
        // A number beyond a double's range, such as 1e999, is an error here, so no infinity
        // reaches Whole.
        return error == std::errc() && end == text_.data() + at_ && std::isfinite(out);
    }

    // A string, its escapes decoded into UTF-8 (a lone surrogate as U+FFFD); control
    // characters are not allowed in it unescaped.
    bool String(std::string& out) {
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, the bytes of a multi-byte UTF-8 character would be negative where
            // char is signed, and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"': case '\\': case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': if (!Escaped(out)) return false; break;
                default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    std::optional<unsigned> Hex4() {
        // at_ is at most the text's size, so the subtraction cannot wrap.
        if (text_.size() - at_ < 4) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
        // from_chars stops at the first character that is no hex digit; the test of `end` demands
        // all four.
        if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
        at_ += 4;
        return value;
    }

    bool Escaped(std::string& out) {
        std::optional<unsigned> unit = Hex4();
        if (!unit) return false;
        unsigned code = *unit;
        if (code >= 0xD800 && code < 0xDC00 && Word("\\u")) {
            const std::optional<unsigned> low = Hex4();
            if (!low) return false;
            // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
            code = *low >= 0xDC00 && *low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00) : 0xFFFD;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
        return true;
    }

    // Shifts bind tighter than the bar, so 0xC0 | code >> 6 shifts first: U+00E9 becomes C3 A9.
    // Escaped passes no surrogate and nothing above 0x10FFFF, so four bytes are enough.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6), out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12), out += char(0x80 | (code >> 6 & 0x3F)), out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18), out += char(0x80 | (code >> 12 & 0x3F));
            out += char(0x80 | (code >> 6 & 0x3F)), out += char(0x80 | (code & 0x3F));
        }
    }

    // A view, so the text must outlive the Reader; the Json values hold copies of their strings
    // and need neither.
    std::string_view text_;
    // The next byte to read. It only moves forward and stays within the text's size, as substr in
    // Word requires.
    std::size_t at_ = 0;
};

// A whole number no larger than `most` either way; none for anything else.
std::optional<long long> Whole(const Json* value, long long most) {
    // Null is accepted so that the result of Member can be passed straight in.
    if (!value || value->kind != Json::Kind::Number) return std::nullopt;
    const double n = value->number;
    // The range is tested before the cast, since converting a double that does not fit is
    // undefined. Both limits used here are exact as doubles.
    if (n != std::floor(n) || n > double(most) || n < -double(most)) return std::nullopt;
    return static_cast<long long>(n);
}

// A rectangle {"x", "y", "width", "height"}, each an int, the size not below 0.
std::optional<Bounds> RectOf(const Json* value) {
    if (!value) return std::nullopt;
    const auto x = Whole(value->Member("x"), INT_MAX), y = Whole(value->Member("y"), INT_MAX);
    const auto w = Whole(value->Member("width"), INT_MAX), h = Whole(value->Member("height"), INT_MAX);
    // A width or height of 0 passes.
    if (!x || !y || !w || !h || *w < 0 || *h < 0) return std::nullopt;
    return Bounds{int(*x), int(*y), int(*w), int(*h)};
}

// The frame round a window's content, from its container's rectangles; none unless it can
// be a frame on the root.
std::optional<std::array<int, 4>> ExtentsOf(const Json& node, const Bounds& root) {
    const std::optional<Bounds> rect = RectOf(node.Member("rect")), content = RectOf(node.Member("window_rect"));
    const std::optional<Bounds> deco = RectOf(node.Member("deco_rect"));
    if (!rect || !content || !deco) return std::nullopt;
    // The title bar's height is added to the top alone, as rect is taken not to include it. With
    // rect 404 x 302, a title bar 24 high and content 400 x 300 at (2, 0), the frame is left 2,
    // right 2, top 24, bottom 2. The 0LL makes the sums 64 bits wide, so int values from the
    // answer cannot overflow them.
    const long long left = content->left, top = 0LL + deco->height + content->top;
    const long long right = 0LL + rect->width - content->left - content->width;
    const long long bottom = 0LL + rect->height - content->top - content->height;
    // The order is left, right, top, bottom, not clockwise.
    return FrameExtentsFromValues({long(left), long(right), long(top), long(bottom)}, root);
}

// The node whose X window is `window`, searched depth first through the tiled and the
// floating children.
const Json* NodeOf(const Json& node, unsigned long window) {
    // An empty optional equals no number, so nodes without a window number are passed over. The
    // limit is the largest 32-bit value.
    if (Whole(node.Member("window"), 0xFFFFFFFFLL) == static_cast<long long>(window)) return &node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        const Json* list = node.Member(children);
        // A missing list is skipped, not an error. The recursion is bounded by the depth Reader
        // allows.
        if (!list || list->kind != Json::Kind::Array) continue;
        for (const Json& child : list->items)
            if (const Json* found = NodeOf(child, window)) return found;
    }
    return nullptr;
}

// Writes the machine's own byte order, in which HeaderFrom reads it back.
void PutUint32(std::string& out, std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

}  // namespace

// The length field counts the payload alone: an empty payload gives 6 + 4 + 4 = 14 bytes with a
// length of 0.
std::string Message(std::uint32_t type, std::string_view payload) {
    std::string message(kMagic, sizeof kMagic);
    PutUint32(message, std::uint32_t(payload.size()));
    PutUint32(message, type);
    message.append(payload);
    return message;
}

std::optional<Header> HeaderFrom(std::string_view bytes) {
    // The size is tested first because the two copies below read at fixed offsets. They use memcpy
    // since the fields, at offsets 6 and 10, need not be aligned for a 32-bit read.
    if (bytes.size() != kHeaderSize || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return std::nullopt;
    Header header;
    std::memcpy(&header.length, bytes.data() + sizeof kMagic, 4);
    std::memcpy(&header.type, bytes.data() + sizeof kMagic + 4, 4);
    return header;
}

// The criterion in brackets picks the window by its X id in decimal, the same number NodeOf
// compares. Negative coordinates keep their sign.
std::string MoveCommand(unsigned long window, int left, int top) {
    return "[id=" + std::to_string(window) + "] move absolute position " + std::to_string(left) + " " +
           std::to_string(top);
}

std::string OpacityCommand(unsigned long window, std::uint8_t alpha) {
    // Rounds to the nearest thousandth: 128 gives 128127 / 255 = 502, and 255 gives exactly 1000.
    // Written as "502e-3", the value needs no decimal point.
    const unsigned thousandths = (alpha * 1000u + 127u) / 255u;
    return "[id=" + std::to_string(window) + "] opacity " + std::to_string(thousandths) + "e-3";
}

// None means success. An answer that cannot be read, or an empty list, counts as a failure, and of
// several failed results the first is told.
std::optional<std::string> CommandFailure(std::string_view answer) {
    const std::optional<Json> results = Reader(answer).Document();
    if (!results || results->kind != Json::Kind::Array || results->items.empty())
        return "its answer is not a list of results";
    for (const Json& result : results->items) {
        const Json* success = result.Member("success");
        // A result without "success", or with anything but true there, is a refusal.
        if (success && success->IsTrue()) continue;
        const Json* error = result.Member("error");
        if (error && error->kind == Json::Kind::String) return "it refused the command: " + error->text;
        return "it refused the command";
    }
    return std::nullopt;
}

// Of the visible workspaces with an area on the monitor, the focused one wins wherever it stands
// in the list; failing that, the first.
std::optional<Bounds> WorkspaceArea(std::string_view answer, const Bounds& monitor) {
    const std::optional<Json> workspaces = Reader(answer).Document();
    if (!workspaces || workspaces->kind != Json::Kind::Array) return std::nullopt;
    std::optional<Bounds> visible;
    for (const Json& workspace : workspaces->items) {
        const Json* shown = workspace.Member("visible");
        if (!shown || !shown->IsTrue()) continue;
        const std::optional<Bounds> rect = RectOf(workspace.Member("rect"));
        // Clipping also sorts out workspaces shown on other monitors, which have no part in this
        // one.
        const std::optional<Bounds> area = rect ? ClippedTo(*rect, monitor) : std::nullopt;
        if (!area) continue;
        const Json* focused = workspace.Member("focused");
        if (focused && focused->IsTrue()) return area;
        if (!visible) visible = area;
    }
    return visible;
}

// Tells three cases apart: a tree that cannot be read, a readable tree without the window, and the
// window found with its frame.
TreeAnswer FindWindow(std::string_view answer, unsigned long window, const Bounds& root) {
    const std::optional<Json> tree = Reader(answer).Document();
    if (!tree || tree->kind != Json::Kind::Object) return {};
    TreeAnswer found{.readable = true, .window = std::nullopt};
    // The node points into `tree`, which must stay alive until the result is built.
    const Json* node = NodeOf(*tree, window);
    if (!node) return found;
    const std::optional<std::array<int, 4>> extents = ExtentsOf(*node, root);
    // A window whose rectangles make no frame turns the whole answer unreadable, so it is not
    // mistaken for a window missing from the tree.
    if (!extents) return {};
    const Json* type = node->Member("type");
    // A missing or different type counts as not floating.
    found.window = WindowInTree{type && type->kind == Json::Kind::String && type->text == "floating_con", *extents};
    return found;
}

}  // namespace orv::backend::x11::sway
