// Text form definitions: the nested `object Name: TClass ... end` blocks that hold each
// window's fixed settings. This reader turns the text into a tree of objects and values;
// what the names mean is for the toolkit to decide when it applies the tree to a form.
//
// Syntax, one item a line:
//   object Name: TClass        starts an object (the root, or a child of the enclosing one)
//   end                        ends it
//   Name = value               a property; dotted names (Font.Height) name sub-properties
// Values: integers (-11, 150), identifiers (True, clBtnFace, FormCreate), strings in single
// quotes ('It''s' doubles a quote; #39 style character codes may be joined to quoted parts
// with no space: 'a'#13#10'b'), sets ([], [fsBold, fsItalic]) and binary data in braces
// ({ 0A54 ... } hex digits over any number of lines).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv::formdef {

struct Identifier {
    std::string name;
    bool operator==(const Identifier&) const = default;
};
using Set = std::vector<std::string>;
using Binary = std::vector<std::uint8_t>;
using Value = std::variant<std::int64_t, std::string, Identifier, Set, Binary>;

struct Property {
    std::string name;  // as written, e.g. "Font.Height"
    Value value;
    int line = 0;
};

struct Object {
    std::string name;        // "Form1"
    std::string class_name;  // "TForm1"
    int line = 0;
    std::vector<Property> properties;
    std::vector<Object> children;
};

// A fault in a form definition: the file, the line (1-based) and what is wrong there.
class Error : public std::runtime_error {
public:
    Error(std::string file, int line, const std::string& message);
    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

// Reads one form definition; throws Error naming `file_name` and the line on any fault.
Object parse(std::string_view text, std::string_view file_name);

}  // namespace orv::formdef
