// The form definition reader: a realistic two-level window read into the expected tree,
// each kind of value, every fault reported with its line, and damaged text that must only
// ever end in an Error.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formdef/form_definition.h"

namespace {

using orv::formdef::Binary;
using orv::formdef::Error;
using orv::formdef::Identifier;
using orv::formdef::Object;
using orv::formdef::Property;
using orv::formdef::Set;
using orv::formdef::Value;
using orv::formdef::parse;

const char* const kMeasuringWindow = R"(object Form1: TForm1
  Left = 273
  Top = 152
  AlphaBlend = True
  BorderIcons = []

  ClientHeight = 248
  Caption = 'It''s a '#39'ruler'#39
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold, fsItalic]
  OnCreate = FormCreate
    object Image1: TImage
    Align = alClient
    Picture.Data = {
      0954506E67
      496D616765}
    Hint = 'first line ' +
      'second'
  end
  OBJECT Panel1: TPanel
    Width = 500
  END
end
)";

// Finds a property by its exact spelling, in the object itself and not in its children.
const Property& property(const Object& object, const std::string& name) {
    for (const Property& p : object.properties)
        if (p.name == name) return p;
    // ADD_FAILURE marks the test as failed and goes on. The fatal FAIL returns without a value, so
    // it cannot be used in a function that returns a reference.
    ADD_FAILURE() << "no property " << name << " in " << object.name;
    // Static, because the caller gets a reference that has to outlive this call. The empty
    // property lets the remaining checks run after a miss.
    static const Property none;
    return none;
}

// Compares two trees depth first, line numbers included. It returns void because the ASSERT macros
// need that. A failed ASSERT leaves just the current call, so the comparison goes on with the next
// sibling.
void expect_same_tree(const Object& a, const Object& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.class_name, b.class_name);
    EXPECT_EQ(a.line, b.line);
    // The sizes have to agree before the loop indexes both lists with the same i.
    ASSERT_EQ(a.properties.size(), b.properties.size());
    for (std::size_t i = 0; i < a.properties.size(); ++i) {
        EXPECT_EQ(a.properties[i].name, b.properties[i].name);
        EXPECT_EQ(a.properties[i].line, b.properties[i].line);
        EXPECT_TRUE(a.properties[i].value == b.properties[i].value) << a.properties[i].name;
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (std::size_t i = 0; i < a.children.size(); ++i) expect_same_tree(a.children[i], b.children[i]);
}

TEST(FormDefinition, ReadsTheMeasuringWindow) {
    const Object form = parse(kMeasuringWindow, "Unit1.dfm");
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.class_name, "TForm1");
    EXPECT_EQ(form.line, 1);
    // Dotted names such as Font.Name count as properties of the form itself, not as a nested
    // object, which is how the twelve come about. The ASSERT also protects front() below from an
    // empty list.
    ASSERT_EQ(form.properties.size(), 12u);
    EXPECT_EQ(form.properties.front().name, "Left");  // kept in the order written

    EXPECT_EQ(property(form, "Left").value, Value{std::int64_t{273}});
    EXPECT_EQ(property(form, "Top").line, 3);
    // True is kept as the word written. The reader has no boolean kind; what a name means is left
    // to whoever uses the tree.
    EXPECT_EQ(property(form, "AlphaBlend").value, Value{Identifier{"True"}});
    EXPECT_EQ(property(form, "BorderIcons").value, Value{Set{}});
    EXPECT_EQ(property(form, "ClientHeight").line, 7);  // after the blank line
    // Pieces that touch are joined without a plus sign. 'It''s a ' gives "It's a " with the
    // doubled quote as one, #39 is a quote by its character code, then come 'ruler' and another
    // #39.
    EXPECT_EQ(property(form, "Caption").value, Value{std::string("It's a 'ruler'")});
    EXPECT_EQ(property(form, "Font.Charset").value, Value{Identifier{"DEFAULT_CHARSET"}});
    EXPECT_EQ(property(form, "Font.Height").value, Value{std::int64_t{-11}});
    EXPECT_EQ(property(form, "Font.Name").value, Value{std::string("MS Sans Serif")});
    EXPECT_EQ(property(form, "Font.Style").value, (Value{Set{"fsBold", "fsItalic"}}));
    EXPECT_EQ(property(form, "OnCreate").value, Value{Identifier{"FormCreate"}});

    ASSERT_EQ(form.children.size(), 2u);
    const Object& image = form.children[0];
    EXPECT_EQ(image.name, "Image1");
    EXPECT_EQ(image.class_name, "TImage");
    EXPECT_EQ(image.line, 15);
    ASSERT_EQ(image.properties.size(), 3u);
    EXPECT_EQ(property(image, "Picture.Data").line, 17);
    // Twenty hex digits on two lines make ten bytes; the line break between them adds nothing.
    EXPECT_EQ(property(image, "Picture.Data").value,
              (Value{Binary{0x09, 0x54, 0x50, 0x6E, 0x67, 0x49, 0x6D, 0x61, 0x67, 0x65}}));
    EXPECT_EQ(property(image, "Hint").line, 20);
    EXPECT_EQ(property(image, "Hint").value, Value{std::string("first line second")});
    EXPECT_TRUE(image.children.empty());

    const Object& panel = form.children[1];
    EXPECT_EQ(panel.name, "Panel1");
    // The object's line is that of its opening keyword, here written OBJECT.
    EXPECT_EQ(panel.line, 23);
    EXPECT_EQ(property(panel, "Width").value, Value{std::int64_t{500}});
}

TEST(FormDefinition, WindowsLineEndsGiveTheSameTree) {
    std::string crlf;
    // Replaces each newline by a carriage return and a newline. As expect_same_tree also compares
    // lines, the pair has to count as one line end and not two, and no carriage return may stay
    // behind in a value.
    for (const char* p = kMeasuringWindow; *p; ++p) crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    expect_same_tree(parse(crlf, "Unit1.dfm"), parse(kMeasuringWindow, "Unit1.dfm"));
}

struct ValueCase {
    const char* written;
    // Holds the kind as well as the content, so an empty string, an empty set and empty binary
    // data are three different results.
    Value expected;
};

TEST(FormDefinition, ReadsEachKindOfValue) {
    // The lowest 64-bit number is one further from zero than the highest, so it cannot be read as
    // a positive number and then negated. A character code becomes a single byte: #233 gives E9
    // and not its two-byte UTF-8 form, and #0 is kept as a byte inside the string. Strings joined
    // by a plus sign may continue after blank lines.
    const ValueCase cases[] = {
        {"0", std::int64_t{0}},
        {"+7", std::int64_t{7}},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"''", std::string()},
        {"''''", std::string("'")},
        {"#65", std::string("A")},
        {"'a'#13#10'b'", std::string("a\r\nb")},
        {"'caf'#233", std::string("caf\xE9")},
        {"#0", std::string(1, '\0')},
        {"'x' + #255", std::string("x\xFF")},
        {"'one' +\n\n    'two' +\n  #33", std::string("onetwo!")},
        {"Form2.PopupMenu1", Identifier{"Form2.PopupMenu1"}},
        {"_x9", Identifier{"_x9"}},
        {"[ ]", Set{}},
        {"[biSystemMenu,biMinimize ,  biMaximize]", Set{"biSystemMenu", "biMinimize", "biMaximize"}},
        {"{}", Binary{}},
        {"{ ff 00\n\n  Ab\r\n}", Binary{0xFF, 0x00, 0xAB}},
    };
    for (const ValueCase& c : cases) {
        const std::string text = std::string("object A: TA\n  V = ") + c.written + "  \nend\n";
        // Caught here so that a value wrongly rejected is reported with its text and the remaining
        // cases still run.
        try {
            const Object a = parse(text, "values.dfm");
            ASSERT_EQ(a.properties.size(), 1u) << c.written;
            EXPECT_TRUE(a.properties[0].value == c.expected) << c.written;
        } catch (const Error& e) {
            ADD_FAILURE() << c.written << ": " << e.what();
        }
    }
}

std::string nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "object O" + std::to_string(i) + ": TO\n";
    for (int i = 0; i < levels; ++i) text += "end\n";
    return text;
}

TEST(FormDefinition, NestingUpToTheLimitIsRead) {
    // 64 levels are still read; the error table below shows that the 65th is refused, on the line
    // where it opens.
    const Object root = parse(nested(64), "deep.dfm");
    const Object* o = &root;
    // Starts at 1 because the root counts as a level. The loop follows first children down and
    // leaves o at the innermost object.
    int depth = 1;
    for (; !o->children.empty(); o = &o->children[0]) ++depth;
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(o->line, 64);
}

struct ErrorCase {
    std::string text;
    // The line a person would go to. An object or binary block left open is reported where it was
    // opened, not at the end of the text; a bad digit or a missing string is reported on the line
    // where it was met. With three objects' worth of text open, it is the innermost unclosed one
    // that is named.
    int line;
    const char* message;  // a key part of it
};

TEST(FormDefinition, ReportsEachFaultWithItsLine) {
    const ErrorCase cases[] = {
        {"", 1, "empty"},
        {"\n  \n", 3, "empty"},
        {"object A: TA\n  X = 1\n", 1, "'A' is not closed"},
        {"object A: TA\n  X = 1\nobject B: TB\n", 3, "'B' is not closed"},
        {"end\n", 1, "'end' without"},
        {"object A: TA\nend\n\nEnd\n", 4, "'end' without"},
        {"Caption = 'x'\nobject A: TA\nend\n", 1, "'Caption' outside any object"},
        {"object A: TA\nend\nobject B: TB\nend\n", 3, "second root object"},
        {"object A: TA\nend\n  junk\n", 3, "after the end of the root object"},
        {"object A: TA\nend x\n", 2, "unexpected text 'x' after 'end'"},
        {"object A TA\nend\n", 1, "expected ':' after object name 'A'"},
        {"object A:\nend\n", 1, "expected class name"},
        {"object\nend\n", 1, "expected object name"},
        {"object A: TA extra\nend\n", 1, "after class name 'TA'"},
        {"object 1A: TA\nend\n", 1, "bad object name '1A'"},
        {"object A: T-A\nend\n", 1, "bad class name 'T-A'"},
        {"object A: TA\n  Font..Height = 1\nend\n", 2, "bad property name 'Font..Height'"},
        {"object A: TA\n  Font. = 1\nend\n", 2, "bad property name 'Font.'"},
        {"object A: TA\n  9Lives = 1\nend\n", 2, "bad property name '9Lives'"},
        {"object A: TA\n  = 1\nend\n", 2, "expected a property name"},
        {"object A: TA\n  Color = cl$Red\nend\n", 2, "bad identifier 'cl$Red'"},
        {"object A: TA\n  Caption 'x'\nend\n", 2, "expected '=' after property name 'Caption'"},
        {"object A: TA\n  Caption\nend\n", 2, "expected '=' after property name 'Caption'"},
        {"object A: TA\n  Caption =\nend\n", 2, "missing value for property 'Caption'"},
        {"object A: TA\n  Caption =   \r\nend\n", 2, "missing value"},
        {"object A: TA\n  Tag = ?\nend\n", 2, "as the value of 'Tag'"},
        {"object A: TA\n  Caption = 'abc\nend\n", 2, "unterminated string"},
        {"object A: TA\n  Caption = 'abc\r\nend\n", 2, "unterminated string"},
        {"object A: TA\n  Caption = 'abc' +\n    'def\nend\n", 3, "unterminated string"},
        {"object A: TA\n  Caption = 'abc' +\nend\n", 3, "expected a string after '+'"},
        {"object A: TA\n  Caption = 'abc' +", 2, "expected a string after '+'"},
        {"object A: TA\n  Caption = #\nend\n", 2, "character code after '#'"},
        {"object A: TA\n  Caption = 'a'#256\nend\n", 2, "'#256' is out of range"},
        {"object A: TA\n  Caption = #99999999999999999999999\nend\n", 2, "out of range"},
        {"object A: TA\n  Caption = 'a' 'b'\nend\n", 2, "unexpected text ''b'' after the value of 'Caption'"},
        {"object A: TA\n  Left = 12 34\nend\n", 2, "unexpected text '34'"},
        {"object A: TA\n  D = {\n    0A0B\n", 2, "binary data is not closed"},
        {"object A: TA\n  D = {\n    0A0G\n  }\nend\n", 3, "bad hex digit 'G' in binary data begun on line 2"},
        {"object A: TA\n  D = {\n    0A\n  X = 1\nend\n", 4, "bad hex digit 'X'"},
        {"object A: TA\n  D = {0A0}\nend\n", 2, "odd number of hex digits"},
        {"object A: TA\n  D = {\n  0A 0\n  }\nend\n", 3, "odd number of hex digits"},
        {"object A: TA\n  D = {0A} B\nend\n", 2, "unexpected text 'B'"},
        {"object A: TA\n  Left = 9223372036854775808\nend\n", 2, "does not fit in 64 bits"},
        {"object A: TA\n  Left = -9223372036854775809\nend\n", 2, "does not fit in 64 bits"},
        {"object A: TA\n  Left = 99999999999999999999999999\nend\n", 2, "does not fit in 64 bits"},
        {"object A: TA\n  Left = 1.5\nend\n", 2, "bad number '1.5'"},
        {"object A: TA\n  Left = -\nend\n", 2, "bad number '-'"},
        {"object A: TA\n  Left = 12px\nend\n", 2, "bad number '12px'"},
        {"object A: TA\n  S = [fsBold\nend\n", 2, "set is not closed"},
        {"object A: TA\n  S = [fsBold,\nend\n", 2, "set is not closed"},
        {"object A: TA\n  S = [a,,b]\nend\n", 2, "expected a name in the set"},
        {"object A: TA\n  S = [a b]\nend\n", 2, "expected ',' or ']'"},
        {"object A: TA\n  S = [1a]\nend\n", 2, "bad set element '1a'"},
        {"object A: TA\n  Left = 1\n  Top = 2\n  Left = 3\nend\n", 4, "duplicate property 'Left' in object 'A'"},
        {"object A: TA\n  Font.Name = 'x'\n  font.name = 'y'\nend\n", 3, "duplicate property 'font.name'"},
        {"object A: TA\n  object B: TB\n  end\n  object B: TC\n  end\nend\n", 4, "duplicate child name 'B'"},
        {nested(65), 65, "nested more than 64 levels"},
        {"object A: TA\n\r\n\r\n  Left 1\r\nend\r\n", 4, "expected '='"},
        {std::string("object A: TA\n  X\x01 = 1\nend\n"), 2, "bad property name 'X\\x01'"},
    };
    for (const ErrorCase& c : cases) {
        try {
            // The tree is thrown away, since a parse that returns at all has missed the fault.
            // ADD_FAILURE then reports it and the loop moves on.
            parse(c.text, "Unit1.dfm");
            ADD_FAILURE() << "read without error:\n" << c.text;
        } catch (const Error& e) {
            const std::string what = e.what();
            EXPECT_EQ(e.file(), "Unit1.dfm");
            EXPECT_EQ(e.line(), c.line) << what;
            // Messages begin with file, line and a colon, such as "Unit1.dfm:3: ". With a start
            // position of 0, rfind can match nowhere but at the beginning, so 0 means that the
            // prefix is there.
            EXPECT_EQ(what.rfind("Unit1.dfm:" + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what << "\nlacks: " << c.message;
        }
    }
}

TEST(FormDefinition, MessagesQuoteOnlyAShortPieceOfHugeInput) {
    // A million good characters come before the '$' that spoils the name, so the fault shows up
    // after a very long piece of text has been taken in. The message may quote just a part of it.
    const std::string text = "object A: TA\n  " + std::string(1'000'000, 'x') + "$ = 1\nend\n";
    try {
        parse(text, "big.dfm");
        FAIL() << "read without error";
    } catch (const Error& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
    }
}

// Every truncation and many one-byte changes of a good definition: each must be read or
// rejected with an Error, never anything else (the sanitizers catch the rest).
TEST(FormDefinition, DamagedTextOnlyEverEndsInAnError) {
    const std::string good = kMeasuringWindow;
    const char replacements[] = {'\0', '\n', '\'', '#', '{', '}', '[', '+', '=', ':', '9', '\xFF'};
    int rejected = 0;
    // Accepts either outcome and counts the rejections. An exception of another type is not caught
    // here and fails the test.
    auto attempt = [&](const std::string& text) {
        try {
            parse(text, "damaged.dfm");
        } catch (const Error& e) {
            ++rejected;
            EXPECT_GE(e.line(), 1);
        }
    };
    // The longest prefix tried is one character shorter than this, so the root's own "end" is
    // missing from each. Cutting off just the last newline would leave a complete definition.
    const std::size_t without_final_end = good.size() - 4;  // "end\n"
    for (std::size_t n = 0; n < without_final_end; ++n) attempt(good.substr(0, n));
    // Each prefix has to be rejected, the empty one included; accepting a single one would make
    // the count too low. This has to stand before the loop below, which adds to the same counter.
    EXPECT_EQ(rejected, static_cast<int>(without_final_end));
    // No count is expected here, because some changes leave a good definition: a '9' over the
    // first digit of 273 gives 973. What matters is that attempt sees nothing but a tree or an
    // Error.
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (char r : replacements) {
            // A fresh copy each time, so a text differs from the good one in at most one byte.
            std::string text = good;
            text[i] = r;
            attempt(text);
        }
    }
}

}  // namespace
