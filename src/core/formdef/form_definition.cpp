// Form definition reader.
//
// A single forward pass over the text with a cursor that counts lines. Each line starts
// with a word: `object` opens a child (read by recursion, at most kMaxDepth levels), `end`
// closes the current object, anything else is a property name followed by `=` and a value.
// A value is read by its first character: a quote or '#' starts a string (which may go on
// over several lines after a trailing '+'), '[' a set on one line, '{' binary data over any
// number of lines, a sign or digit an integer, a letter an identifier. After every value
// the rest of its last line must be blank. Duplicate names are caught with a hash set per
// object, compared without regard to ASCII case, as the language the definitions come from
// compares names; the toolkit then binds names exactly as they are spelt.
// Every fault throws Error with the line where it shows; nothing is looked at twice, so the
// time is linear in the text whatever it holds.
#include "form_definition.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>

namespace orv::formdef {

// The base class is initialised before the members, so the message is built from `file` before it
// is moved into file_. The text reads "name:12: message".
Error::Error(std::string file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(std::move(file)), line_(line) {}

namespace {

// The limit bounds the recursion of read_object, and so the stack. The root is level 1, so 64
// levels are read and the 65th is refused.
constexpr int kMaxDepth = 64;
constexpr std::size_t kExcerptLength = 40;  // longest piece of input quoted in a message

// The line feed is left out on purpose: it ends an item and has to be counted, which skip_blank
// does.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// The dot and the minus sign are not delimiters, so "Font.Height" and "1.5" each arrive as one
// word and are judged whole.
bool is_delimiter(char c) { return is_space(c) || std::string_view("\n=:,[]{}'#+").find(c) != std::string_view::npos; }

// Gives 0 to 15, or -1 for any other character, including the '\0' that peek returns at the end of
// the text.
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Makes the key for the duplicate checks; the tree itself keeps the names as they are spelt.
std::string fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// Only `word` is lowered, so `keyword` has to be passed in lower case.
bool is_keyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(word[i]) != keyword[i]) return false;
    return true;
}

// [A-Za-z_][A-Za-z0-9_]*, or several of them joined by dots when `dotted`.
bool is_name(std::string_view s, bool dotted) {
    // True at the beginning and after each dot, where a letter or underscore must follow.
    // "Font.Height" passes; "Font..Height", ".Font" and "2D" do not.
    bool at_start = true;
    for (char c : s) {
        if (c == '.' && dotted && !at_start) {
            at_start = true;
        } else if (is_alpha(c) || (!at_start && is_digit(c))) {
            at_start = false;
        } else {
            return false;
        }
    }
    // Still being at a start means the text was empty or ended in a dot, as "Font." does.
    return !at_start;
}

// A piece of input for a message: quoted, cut short, unprintable bytes as \xNN.
std::string quoted(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "'";
    for (std::size_t i = 0; i < s.size() && i < kExcerptLength; ++i) {
        // Through unsigned char, a byte above 0x7F gives table indexes from 0 to 15; a negative
        // char would not. The byte 0xE9 comes out as \xE9.
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += s[i];
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    if (s.size() > kExcerptLength) out += "...";
    return out + "'";
}

// The cursor is pos_ and line_ together: whatever steps over a line feed must also count it. Only
// skip_blank does; the other methods stop at the end of the line or fail there. The text is only
// viewed and must outlive the reader, while the results are copies.
class Reader {
public:
    Reader(std::string_view text, std::string_view file) : text_(text), file_(file) {}

    Object read_root() {
        skip_blank();
        if (at_end()) fail(line_, "no object: the text is empty");
        const int line = line_;
        const std::string_view word = read_word();
        if (!is_keyword(word, "object")) fail_outside(word, "expected 'object' but found ");
        Object root = read_object(line, 1);
        skip_blank();
        if (!at_end()) {
            // Reads one more word merely to choose the message, since any text after the root's
            // 'end' is a fault.
            const std::string_view next = read_word();
            if (is_keyword(next, "object")) fail(line_, "a second root object: only one is allowed");
            fail_outside(next, "unexpected text after the end of the root object: ");
        }
        return root;
    }

private:
    [[noreturn]] void fail(int line, const std::string& message) const { throw Error(file_, line, message); }

    // A line outside every object that is not the root's `object` line.
    [[noreturn]] void fail_outside(std::string_view word, const std::string& otherwise) {
        const int line = line_;
        if (is_keyword(word, "end")) fail(line, "'end' without a matching 'object'");
        skip_spaces();
        if (!word.empty() && peek() == '=') fail(line, "property " + quoted(word) + " outside any object");
        // The word is empty when the line begins with a delimiter, such as '='; the rest of the
        // line is quoted then, so that the message shows something.
        fail(line, otherwise + quoted(word.empty() ? rest_of_line() : word));
    }

    bool at_end() const { return pos_ >= text_.size(); }
    // A zero byte in the text looks the same as the end here, so code that must tell them apart
    // asks at_end.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    bool at_line_end() const { return at_end() || text_[pos_] == '\n'; }

    void skip_spaces() {
        while (!at_end() && is_space(text_[pos_])) ++pos_;
    }

    // Spaces and line ends, counting the lines.
    void skip_blank() {
        for (; !at_end(); ++pos_) {
            if (text_[pos_] == '\n') {
                ++line_;
            } else if (!is_space(text_[pos_])) {
                return;
            }
        }
    }

    // Skips nothing first, and returns an empty word when the cursor is on a delimiter or at the
    // end. Callers must deal with that, or a loop would make no progress.
    std::string_view read_word() {
        const std::size_t start = pos_;
        while (!at_end() && !is_delimiter(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Looks ahead for messages without moving the cursor. Trailing blanks are cut, so the '\r' of
    // a CRLF line end is not quoted.
    std::string_view rest_of_line() const {
        std::string_view rest = text_.substr(pos_);
        rest = rest.substr(0, rest.find('\n'));
        while (!rest.empty() && is_space(rest.back())) rest.remove_suffix(1);
        return rest;
    }

    std::string found() const { return at_line_end() ? "the end of the line" : quoted(rest_of_line()); }

    // The end of the text counts as a line end, so the final 'end' needs no line feed after it.
    void expect_line_end(const std::string& after) {
        skip_spaces();
        if (!at_line_end()) fail(line_, "unexpected text " + quoted(rest_of_line()) + " " + after);
    }

    std::string read_name(const std::string& what, const std::string& after) {
        skip_spaces();
        const std::string_view word = read_word();
        if (word.empty()) fail(line_, "expected " + what + " " + after + " but found " + found());
        // Object and class names may not be dotted, unlike property names.
        if (!is_name(word, false)) fail(line_, "bad " + what + " " + quoted(word));
        return std::string(word);
    }

    // The cursor is just past the `object` keyword found on `line`.
    Object read_object(int line, int depth) {
        // Checked before anything more is read, so input nested too deep stops here instead of
        // recursing further.
        if (depth > kMaxDepth)
            fail(line, "objects nested more than " + std::to_string(kMaxDepth) + " levels deep");
        Object object;
        object.line = line;
        object.name = read_name("object name", "after 'object'");
        skip_spaces();
        if (peek() != ':') fail(line_, "expected ':' after object name " + quoted(object.name));
        ++pos_;
        object.class_name = read_name("class name", "after ':'");
        expect_line_end("after class name " + quoted(object.class_name));
        read_body(object, depth);
        return object;
    }

    void read_body(Object& object, int depth) {
        // Two sets, so a property and a child may share a name; only two of the same kind clash.
        // "Caption" and "CAPTION" are the same property.
        std::unordered_set<std::string> properties;
        std::unordered_set<std::string> children;
        for (;;) {
            skip_blank();
            // Reported at the line that opened the object, since the end of the text would not
            // show which one lacks its 'end'.
            if (at_end()) fail(object.line, "object " + quoted(object.name) + " is not closed: missing 'end'");
            // Kept before reading on, because a child or a long value moves line_ further down.
            const int line = line_;
            const std::string_view word = read_word();
            if (word.empty()) fail(line, "expected a property name, 'object' or 'end' but found " + found());
            if (is_keyword(word, "end")) {
                expect_line_end("after 'end'");
                return;
            }
            if (is_keyword(word, "object")) {
                // The child's whole body is read before its name is checked, so a fault inside it
                // is reported ahead of a duplicate name.
                Object child = read_object(line, depth + 1);
                if (!children.insert(fold(child.name)).second)
                    fail(line, "duplicate child name " + quoted(child.name) + " in object " + quoted(object.name));
                object.children.push_back(std::move(child));
                continue;
            }
            Property property = read_property(word, line);
            if (!properties.insert(fold(property.name)).second)
                fail(line, "duplicate property " + quoted(property.name) + " in object " + quoted(object.name));
            object.properties.push_back(std::move(property));
        }
    }

    Property read_property(std::string_view name, int line) {
        if (!is_name(name, true)) fail(line, "bad property name " + quoted(name));
        skip_spaces();
        if (peek() != '=' || at_line_end()) fail(line_, "expected '=' after property name " + quoted(name));
        ++pos_;
        skip_spaces();
        // Braced initialisers run in order, so the name is copied and then the value read. `line`
        // remains the line of the name even when the value ends further down.
        Property property{std::string(name), read_value(name), line};
        expect_line_end("after the value of " + quoted(name));
        return property;
    }

    // Chooses by the first character without consuming it; each reader steps over its own opening
    // mark. On return the cursor is just past the value, and read_property checks what follows.
    Value read_value(std::string_view property) {
        if (at_line_end()) fail(line_, "missing value for property " + quoted(property));
        const char c = peek();
        if (c == '\'' || c == '#') return read_string();
        if (c == '[') return read_set();
        if (c == '{') return read_binary();
        if (c == '-' || c == '+' || is_digit(c)) return read_integer();
        if (is_alpha(c)) {
            const std::string_view word = read_word();
            if (!is_name(word, true)) fail(line_, "bad identifier " + quoted(word));
            // True and False also come out as identifiers; no word is given a meaning here.
            return Identifier{std::string(word)};
        }
        fail(line_, "unexpected " + quoted(rest_of_line()) + " as the value of " + quoted(property));
    }

    std::int64_t read_integer() {
        const std::size_t start = pos_;
        const bool negative = peek() == '-';
        if (negative || peek() == '+') ++pos_;
        // The whole word is taken before it is judged, so "12abc" and "1.5" are bad numbers, not
        // 12 or 1 with text after them. A lone sign leaves no digits and fails too.
        const std::string_view digits = read_word();
        const std::string_view written = text_.substr(start, pos_ - start);
        bool all_digits = !digits.empty();
        for (char c : digits) all_digits = all_digits && is_digit(c);
        if (!all_digits) fail(line_, "bad number " + quoted(written));
        // The magnitude of INT64_MIN is one more than INT64_MAX.
        const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative ? 0 : 1);
        std::uint64_t value = 0;
        for (char c : digits) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Tested before multiplying, so `value` can't wrap. For a final 8 after
            // 922337203685477580, a positive limit gives (9223372036854775807 - 8) / 10 =
            // 922337203685477579 and the number is refused; with a minus sign the limit is one
            // higher, the quotient 922337203685477580, and it passes.
            if (value > (limit - digit) / 10) fail(line_, "integer " + quoted(written) + " does not fit in 64 bits");
            value = value * 10 + digit;
        }
        // Negated while unsigned: 2^63 has no positive int64_t, so negating after the cast would
        // overflow for INT64_MIN.
        return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    }

    // Quoted parts and #NNN codes, joined directly or by '+' across lines.
    std::string read_string() {
        std::string out;
        for (;;) {
            // Parts that touch are appended to one string: 'a'#13#10'b' gives four bytes. With a
            // space and no '+' between them, the second part is left over and read_property
            // rejects it.
            while (peek() == '\'' || peek() == '#') {
                if (peek() == '\'') {
                    read_quoted(out);
                } else {
                    read_char_code(out);
                }
            }
            skip_spaces();
            if (peek() != '+') return out;
            ++pos_;
            // Steps over line ends as well, which is what lets a string go on below its '+'.
            skip_blank();
            if (peek() != '\'' && peek() != '#')
                fail(line_, "expected a string after '+' but found " + (at_end() ? "the end of the text" : found()));
        }
    }

    void read_quoted(std::string& out) {
        ++pos_;  // the opening quote
        // A string has to close on the line it opens on; a '\r' ends the line too, so it never
        // gets into the value.
        for (;;) {
            if (at_end() || text_[pos_] == '\n' || text_[pos_] == '\r')
                fail(line_, "unterminated string: missing closing quote");
            // At a quote the next character decides: another quote stands for one in the text,
            // anything else ends the string. So '' is empty and '''' is a single quote.
            const char c = text_[pos_++];
            if (c != '\'') {
                out += c;
            } else if (peek() == '\'') {
                out += '\'';
                ++pos_;
            } else {
                return;
            }
        }
    }

    void read_char_code(std::string& out) {
        const std::size_t start = pos_++;  // the '#'
        unsigned code = 0;
        while (is_digit(peek())) {
            // Digits are no longer added once the code is over 255, so `code` stays at 2559 or
            // below and can't wrap however many follow. They are still stepped over, so the
            // message quotes the whole code.
            if (code <= 255) code = code * 10 + static_cast<unsigned>(peek() - '0');
            ++pos_;
        }
        const std::string_view written = text_.substr(start, pos_ - start);
        // The piece includes the '#', so a size of 1 means no digit followed.
        if (written.size() == 1) fail(line_, "expected a decimal character code after '#'");
        if (code > 255) fail(line_, "character code " + quoted(written) + " is out of range (0 to 255)");
        out += static_cast<char>(code);
    }

    Set read_set() {
        Set out;
        ++pos_;  // '['
        skip_spaces();
        // The empty set is settled here because the loop demands a name each time round; for the
        // same reason "[fsBold,]" is refused.
        if (peek() == ']') {
            ++pos_;
            return out;
        }
        for (;;) {
            skip_spaces();
            if (at_line_end()) fail(line_, "set is not closed: missing ']'");
            const std::string_view word = read_word();
            if (word.empty()) fail(line_, "expected a name in the set but found " + found());
            if (!is_name(word, false)) fail(line_, "bad set element " + quoted(word));
            out.emplace_back(word);
            skip_spaces();
            if (at_line_end()) fail(line_, "set is not closed: missing ']'");
            // The end of the line was ruled out just above, so there is a character to take.
            const char c = text_[pos_++];
            if (c == ']') return out;
            if (c != ',') fail(line_, "expected ',' or ']' in the set but found " + quoted(std::string_view(&c, 1)));
        }
    }

    // Two digits make a byte: "0A54" gives 10 and 84. Blanks and line ends may stand between pairs
    // but not inside one, so "0 A" counts as an odd number of digits.
    Binary read_binary() {
        const int start = line_;
        const std::string where = " in binary data begun on line " + std::to_string(start);
        Binary out;
        ++pos_;  // '{'
        for (;;) {
            skip_blank();
            // Names the opening line, as the missing brace shows only at the end of the text.
            if (at_end()) fail(start, "binary data is not closed: missing '}'");
            if (text_[pos_] == '}') {
                ++pos_;
                return out;
            }
            const int high = hex_value(text_[pos_]);
            if (high < 0) fail(line_, "bad hex digit " + quoted(text_.substr(pos_, 1)) + where);
            ++pos_;
            const int low = hex_value(peek());
            if (low < 0) {
                // Something that ends the digits means half a pair was left; any other character
                // is itself the fault.
                if (at_end() || is_space(peek()) || peek() == '\n' || peek() == '}')
                    fail(line_, "odd number of hex digits" + where);
                fail(line_, "bad hex digit " + quoted(text_.substr(pos_, 1)) + where);
            }
            ++pos_;
            out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }

    std::string_view text_;
    std::string file_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// The tree owns its strings, so `text` has to last only for this call.
Object parse(std::string_view text, std::string_view file_name) { return Reader(text, file_name).read_root(); }

}  // namespace orv::formdef
