// What the X11 backend says to sway and reads in its answers, without sway: the framing, the
// move command, and answers as sway gives them and as nonsense makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "x11/x11_sway_ipc.h"

namespace orv::backend::x11::sway {
namespace {

// The monitor the answers are judged against, as x, y, width and height. WorkspaceArea clips to it
// and FindWindow measures frames against it, so the expected areas and the refused frame sizes
// below depend on these figures.
const Bounds kRoot{0, 0, 1920, 1080};

// The framing is six bytes of magic, a four-byte length at offset 6 and a four-byte type at offset
// 10, so the payload starts at byte 14. The length counts the payload alone, without the header.
TEST(SwayMessage, IsTheMagicTheLengthAndTheTypeThenThePayload) {
    const std::string payload = "[id=4194310] move absolute position 480 790";
    const std::string message = Message(kRunCommand, payload);
    ASSERT_EQ(message.size(), kHeaderSize + payload.size());
    EXPECT_EQ(message.substr(0, 6), "i3-ipc");
    std::uint32_t length = 0, type = 99;
    // Offsets 6 and 10 are not multiples of four, so the numbers are copied out byte by byte
    // instead of being read through a cast pointer. They are compared in the machine's own byte
    // order, which is what the i3 protocol uses.
    std::memcpy(&length, message.data() + 6, 4);
    std::memcpy(&type, message.data() + 10, 4);
    EXPECT_EQ(length, payload.size());
    EXPECT_EQ(type, kRunCommand);
    EXPECT_EQ(message.substr(kHeaderSize), payload);

    // The way back: what Message writes, HeaderFrom reads. A request without a payload is still a
    // whole header, with a length of 0.
    const std::optional<Header> header = HeaderFrom(Message(kGetTree, "").substr(0, kHeaderSize));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->length, 0u);
    EXPECT_EQ(header->type, kGetTree);
}

TEST(SwayMessage, AHeaderIsReadOnlyWhereItIsOneWholeAndBeginsWithTheMagic) {
    // The header announces three bytes that are cut off here, and HeaderFrom still accepts it. It
    // judges the header alone, so whoever reads the payload has to wait for that many bytes
    // separately.
    const std::string good = Message(kGetWorkspaces, "abc").substr(0, kHeaderSize);
    // One byte in the other case is enough to spoil the magic, since the comparison is exact.
    std::string other_magic = good;
    other_magic[0] = 'I';
    EXPECT_TRUE(HeaderFrom(good).has_value());
    EXPECT_FALSE(HeaderFrom(other_magic).has_value());
    EXPECT_FALSE(HeaderFrom(good.substr(0, kHeaderSize - 1)).has_value()) << "short";
    EXPECT_FALSE(HeaderFrom(good + "x").has_value()) << "long";
    EXPECT_FALSE(HeaderFrom("").has_value());
}

// The window is chosen by its id, which takes no quoting inside the criteria brackets. The
// position follows as x and then y, separated by a space.
TEST(SwayMoveCommand, NamesTheWindowAndTheFramesCornerInNumbersOnly) {
    EXPECT_EQ(MoveCommand(4194310, 480, 790), "[id=4194310] move absolute position 480 790");
    // The ends of each range. The id is printed unsigned, so 0xFFFFFFFF becomes 4294967295 and not
    // -1. The lowest int is written as a subtraction because 2147483648 is no int literal, and a
    // minus sign before it would negate a wider type.
    EXPECT_EQ(MoveCommand(0xFFFFFFFFul, -2147483647 - 1, 2147483647),
              "[id=4294967295] move absolute position -2147483648 2147483647");
}

// sway reads the value with strtof in its own locale: no decimal point, which a locale may
// spell as a comma.
TEST(SwayOpacityCommand, NamesTheWindowAndTheFractionWithoutADecimalPoint) {
    // An opacity of 0 to 255 becomes whole thousandths, rounded to nearest, with the exponent
    // doing the work of the decimal point. 128 * 1000 / 255 is 501.96 and gives 502e-3; 1 gives
    // 3.92 and so 4e-3; 255 gives 1000e-3, which is exactly 1.
    EXPECT_EQ(OpacityCommand(4194310, 255), "[id=4194310] opacity 1000e-3");
    EXPECT_EQ(OpacityCommand(4194310, 128), "[id=4194310] opacity 502e-3");
    EXPECT_EQ(OpacityCommand(4194310, 1), "[id=4194310] opacity 4e-3");
    EXPECT_EQ(OpacityCommand(4194310, 0), "[id=4194310] opacity 0e-3");
}

// CommandFailure returns nothing on success and a sentence otherwise. Two kinds of failure are
// kept apart: a well-formed list in which some result lacks a true "success" is a refusal, while
// text that is not a non-empty JSON list of results cannot be read as an answer at all. One
// refusal among several results fails the whole command.
TEST(SwayCommandAnswer, SucceedsOnlyWhereEveryResultSaysSo) {
    const struct {
        const char* name;
        const char* answer;
        // Compared as a whole, so the wording is part of the contract. Sway's own "error" text
        // follows a colon when there is one; without it the sentence ends at "command".
        std::optional<std::string> failure;
    } cases[] = {
        {"one success", R"([{"success": true}])", std::nullopt},
        {"two, spaced as sway spaces them", " [ { \"success\" : true } ,\n{\"success\":true} ] ", std::nullopt},
        {"a refusal with sway's words",
         R"([{"success": false, "parse_error": false, "error": "Only floating containers can be moved to an absolute position"}])",
         "it refused the command: Only floating containers can be moved to an absolute position"},
        {"no window matched", R"([{"success": false, "error": "No matching node."}])",
         "it refused the command: No matching node."},
        {"the second of two refused", R"([{"success": true}, {"success": false}])", "it refused the command"},
        {"success as a string", R"([{"success": "true"}])", "it refused the command"},
        {"no success at all", R"([{}])", "it refused the command"},
        {"no results", "[]", "its answer is not a list of results"},
        {"an object", R"({"success": true})", "its answer is not a list of results"},
        {"nothing", "", "its answer is not a list of results"},
        {"cut short", R"([{"success": tr)", "its answer is not a list of results"},
        {"something after it", R"([{"success": true}] x)", "its answer is not a list of results"},
        {"a bare control character in a string", "[{\"success\": false, \"error\": \"a\nb\"}]",
         "its answer is not a list of results"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandFailure(c.answer), c.failure) << c.name;
}

TEST(SwayCommandAnswer, EscapesInItsWordsAreDecoded) {
    EXPECT_EQ(CommandFailure(R"([{"success": false, "error": "\"a\" \\ \u00e9 \ud83d\ude00 \ud800!"}])"),
              "it refused the command: \"a\" \\ \xC3\xA9 \xF0\x9F\x98\x80 \xEF\xBF\xBD!");
    EXPECT_EQ(CommandFailure(R"([{"success": false, "error": "\x"}])"), "its answer is not a list of results");
    EXPECT_EQ(CommandFailure(R"([{"success": false, "error": "\u12"}])"), "its answer is not a list of results");
}

// Workspaces as sway describes them.
std::string Workspaces(const std::string& items) { return "[" + items + "]"; }
// The name and the rectangle are pasted in as they are, which lets a case pass a rectangle with a
// missing or ill-typed member. "num" and "output" are the same for each workspace, so the cases
// can tell them apart by their flags and rectangles but not by the output's name.
std::string Workspace(const char* name, bool visible, bool focused, const std::string& rect) {
    return std::string(R"({"num": 1, "name": ")") + name + R"(", "visible": )" + (visible ? "true" : "false") +
           R"(, "focused": )" + (focused ? "true" : "false") + R"(, "rect": )" + rect + R"(, "output": "HEADLESS-1"})";
}

// A workspace counts when it is visible and overlaps the monitor. Among those the focused one
// wins, and without a focused one a visible one serves. The result is cut to the monitor's edges,
// and nothing is returned when no usable rectangle remains.
TEST(SwayWorkspaces, TheFocusedOneOnTheMonitorIsTheWorkAreaClippedToIt) {
    // A 40-pixel bar along the bottom leaves 1040 of the 1080 rows; a 30-pixel bar above moves the
    // top to 30 and leaves 1050.
    const std::string bar_below = R"({"x": 0, "y": 0, "width": 1920, "height": 1040})";
    const std::string bar_above = R"({"x": 0, "y": 30, "width": 1920, "height": 1050})";
    // Starts at x 1920, the first column past kRoot, so it touches the monitor without overlapping
    // it. A focused workspace there must not win over an unfocused one on the monitor.
    const std::string other_output = R"({"x": 1920, "y": 0, "width": 1600, "height": 900})";
    // Runs from -100 to 2020, so clipping has to move the left edge and shorten the width: 0 to
    // 1920 remains.
    const std::string past_the_monitor = R"({"x": -100, "y": 0, "width": 2120, "height": 1040})";
    const struct {
        const char* name;
        std::string answer;
        // Empty where the answer gives no work area. Sizes have to be positive and figures whole
        // numbers that fit an int: 4294967296 is 2 to the 32nd and would turn into 0 if it were
        // simply cut to 32 bits. In the last case each figure fits, but x plus width is
        // 4294967294, so the right edge does not.
        std::optional<Bounds> area;
    } cases[] = {
        {"one workspace, the bar below", Workspaces(Workspace("1", true, true, bar_below)), Bounds{0, 0, 1920, 1040}},
        {"the bar above", Workspaces(Workspace("1", true, true, bar_above)), Bounds{0, 30, 1920, 1050}},
        {"a hidden workspace first", Workspaces(Workspace("2", false, false, bar_above) + "," + Workspace("1", true, true, bar_below)),
         Bounds{0, 0, 1920, 1040}},
        {"the focused one on another output", Workspaces(Workspace("2", true, true, other_output) + "," + Workspace("1", true, false, bar_below)),
         Bounds{0, 0, 1920, 1040}},
        {"visible, not focused", Workspaces(Workspace("1", true, false, bar_below)), Bounds{0, 0, 1920, 1040}},
        {"two on the monitor, the second focused",
         Workspaces(Workspace("1", true, false, R"({"x": 0, "y": 0, "width": 960, "height": 1040})") + "," +
                    Workspace("2", true, true, R"({"x": 960, "y": 0, "width": 960, "height": 1040})")),
         Bounds{960, 0, 960, 1040}},
        {"larger than the monitor", Workspaces(Workspace("1", true, true, past_the_monitor)), Bounds{0, 0, 1920, 1040}},
        {"none visible", Workspaces(Workspace("1", false, false, bar_below)), std::nullopt},
        {"only on another output", Workspaces(Workspace("2", true, true, other_output)), std::nullopt},
        {"no workspaces", "[]", std::nullopt},
        {"not a list", R"({"rect": {"x": 0, "y": 0, "width": 1920, "height": 1040}})", std::nullopt},
        {"empty", Workspaces(Workspace("1", true, true, R"({"x": 0, "y": 0, "width": 0, "height": 1040})")), std::nullopt},
        {"a negative width", Workspaces(Workspace("1", true, true, R"({"x": 0, "y": 0, "width": -5, "height": 1040})")), std::nullopt},
        {"a fraction", Workspaces(Workspace("1", true, true, R"({"x": 0.5, "y": 0, "width": 1920, "height": 1040})")), std::nullopt},
        {"past an int", Workspaces(Workspace("1", true, true, R"({"x": 0, "y": 0, "width": 4294967296, "height": 1040})")), std::nullopt},
        {"past a double", Workspaces(Workspace("1", true, true, R"({"x": 0, "y": 0, "width": 1e999, "height": 1040})")), std::nullopt},
        {"a string for a number", Workspaces(Workspace("1", true, true, R"({"x": "0", "y": 0, "width": 1920, "height": 1040})")), std::nullopt},
        {"a rect missing its height", Workspaces(Workspace("1", true, true, R"({"x": 0, "y": 0, "width": 1920})")), std::nullopt},
        {"reaching past an int's end", Workspaces(Workspace("1", true, true, R"({"x": 2147483647, "y": 0, "width": 2147483647, "height": 1040})")),
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceArea(c.answer, kRoot), c.area) << c.name;
}

// A tree as sway 1.7 gives it under a bar 40 pixels high along the bottom: the ruler, which
// sway does not frame, and the panel, with its title bar and border, both floating; a
// tiled window beside them.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "nodes": [
    {"id": 3, "type": "output", "name": "HEADLESS-1", "nodes": [
      {"id": 4, "type": "workspace", "name": "1", "rect": {"x": 0, "y": 0, "width": 1920, "height": 1040},
       "nodes": [
         {"id": 9, "type": "con", "name": "xterm", "window": 6291458, "border": "normal",
          "rect": {"x": 0, "y": 25, "width": 1920, "height": 1015},
          "deco_rect": {"x": 0, "y": 0, "width": 1920, "height": 25},
          "window_rect": {"x": 2, "y": 0, "width": 1916, "height": 1013}, "nodes": [], "floating_nodes": []}],
       "floating_nodes": [
         {"id": 7, "type": "floating_con", "name": "Orvanthelix: 960/540 px", "window": 4194306, "border": "csd",
          "rect": {"x": 480, "y": 250, "width": 960, "height": 540},
          "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0},
          "window_rect": {"x": 0, "y": 0, "width": 960, "height": 540}, "nodes": [], "floating_nodes": []},
         {"id": 8, "type": "floating_con", "name": "Orvanthelix \u00e9", "window": 4194310, "border": "normal",
          "rect": {"x": 480, "y": 815, "width": 345, "height": 67},
          "deco_rect": {"x": 480, "y": 790, "width": 345, "height": 25},
          "window_rect": {"x": 2, "y": 0, "width": 341, "height": 65}, "nodes": [], "floating_nodes": []}]}]}]})";

// The frame is what remains of the container around the content. For the panel, the left border is
// window_rect's x, 2; the right is 345 - 2 - 341 = 2; the bottom is 67 - 65 = 2; the top is the 25
// of the title bar, taken from deco_rect's height. The tiled window gives the same extents
// although its deco_rect has a y of 0 and not 790, so that position does not enter into them.
TEST(SwayTree, TellsTheFrameSwayDrawsRoundEachWindowAndWhetherItFloats) {
    const struct {
        const char* name;
        unsigned long window;
        std::optional<WindowInTree> found;
    } cases[] = {
        {"the ruler, unframed", 4194306, WindowInTree{true, {0, 0, 0, 0}}},
        {"the panel: a 25-pixel title bar, 2-pixel borders", 4194310, WindowInTree{true, {2, 2, 25, 2}}},
        {"a tiled window", 6291458, WindowInTree{false, {2, 2, 25, 2}}},
        {"a window not yet taken in", 4194314, std::nullopt},
    };
    for (const auto& c : cases) {
        const TreeAnswer answer = FindWindow(kTree, c.window, kRoot);
        // A tree that does not hold the window is still a readable answer. The two results are
        // kept apart so that "not there yet" is not mistaken for "the answer made no sense".
        EXPECT_TRUE(answer.readable) << c.name;
        // An ASSERT, because the lines after it dereference answer.window. Once both sides agree,
        // the check of c.found below covers both.
        ASSERT_EQ(answer.window.has_value(), c.found.has_value()) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(answer.window->floating, c.found->floating) << c.name;
        EXPECT_EQ(answer.window->extents, c.found->extents) << c.name;
    }
}

// One floating window, 4194310, with these rectangles.
std::string TreeWith(const std::string& rect, const std::string& deco, const std::string& content,
                     const std::string& window = "4194310") {
    // The window id is pasted in as JSON text, not as a number, so a case can put a quoted string
    // or null in its place. The node has no id, name or border, which FindWindow does without.
    return R"({"type": "root", "nodes": [], "floating_nodes": [{"type": "floating_con", "window": )" + window +
           R"(, "rect": )" + rect + R"(, "deco_rect": )" + deco + R"(, "window_rect": )" + content + "}]}";
}

// A frame that makes no sense spoils the whole answer: readable becomes false, where a missing
// window would leave it true.
TEST(SwayTree, AFrameThatCannotBeOneOrATreeThatIsNoneIsNotBelieved) {
    // These three are the panel's rectangles from kTree. Most cases swap one of them for a bad one
    // and keep the others.
    const std::string rect = R"({"x": 480, "y": 815, "width": 345, "height": 67})";
    const std::string deco = R"({"x": 480, "y": 790, "width": 345, "height": 25})";
    const std::string content = R"({"x": 2, "y": 0, "width": 341, "height": 65})";
    // Shows first that the unchanged pieces are accepted, so a refusal below comes from what the
    // case changed.
    ASSERT_TRUE(FindWindow(TreeWith(rect, deco, content), 4194310, kRoot).window.has_value()) << "the sane case";
    const struct {
        const char* name;
        // Content 400 wide in a container of 345 would leave a right border of 345 - 2 - 400 =
        // -57. The extreme figures leave 2147483647 + 2147483648 = 4294967295, which does not fit
        // an int, so the differences have to be taken in a wider type or refused beforehand.
        std::string tree;
    } cases[] = {
        {"content wider than the container", TreeWith(rect, deco, R"({"x": 2, "y": 0, "width": 400, "height": 65})")},
        {"content past the container's left", TreeWith(rect, deco, R"({"x": -2, "y": 0, "width": 341, "height": 65})")},
        {"a title bar taller than the screen", TreeWith(rect, R"({"x": 0, "y": 0, "width": 345, "height": 5000})", content)},
        {"extreme figures",
         TreeWith(R"({"x": 0, "y": 0, "width": 2147483647, "height": 2147483647})", deco,
                  R"({"x": -2147483648, "y": -2147483648, "width": 0, "height": 0})")},
        {"no deco_rect", R"({"floating_nodes": [{"window": 4194310, "rect": {"x": 0, "y": 0, "width": 9, "height": 9},
            "window_rect": {"x": 0, "y": 0, "width": 9, "height": 9}}]})"},
        {"a list for a tree", "[" + TreeWith(rect, deco, content) + "]"},
        {"a tree cut short", TreeWith(rect, deco, content).substr(0, 60)},
        {"nested past any tree's depth", std::string(100000, '[') + std::string(100000, ']')},
        {"objects nested past any tree's depth", [] {
             std::string deep;
             // The result is well-formed JSON, a thousand objects each holding a list, so its
             // depth is the one thing about the text that the parser can object to. A recursive
             // parser without a limit could run out of stack on input like this.
             for (int i = 0; i < 1000; ++i) deep += R"({"nodes": [)";
             for (int i = 0; i < 1000; ++i) deep += "]}";
             return deep;
         }()},
    };
    for (const auto& c : cases) {
        const TreeAnswer answer = FindWindow(c.tree, 4194310, kRoot);
        EXPECT_FALSE(answer.readable) << c.name;
        EXPECT_FALSE(answer.window.has_value()) << c.name;
    }
}

// Here the frame is sound and the tree readable, so the id alone decides. A value that is no whole
// number from 0 to 4294967295 does not match and does not spoil the answer either.
TEST(SwayTree, OnlyAWholeNumberInTheWindowsRangeNamesAWindow) {
    // The same rectangle serves as container and content, and the title bar is empty, so all four
    // extents come to 0.
    const std::string rect = R"({"x": 0, "y": 0, "width": 9, "height": 9})", none = R"({"x": 0, "y": 0, "width": 0, "height": 0})";
    for (const char* window : {"4194310.5", "\"4194310\"", "-4194310", "4294971606", "null"}) {
        const TreeAnswer answer = FindWindow(TreeWith(rect, none, rect, window), 4194310, kRoot);
        EXPECT_TRUE(answer.readable) << window;
        EXPECT_FALSE(answer.window.has_value()) << window;
    }
    EXPECT_TRUE(FindWindow(TreeWith(rect, none, rect, "4194310.0"), 4194310, kRoot).window.has_value())
        << "JSON does not tell 4194310.0 from 4194310";
}

}  // namespace
}  // namespace orv::backend::x11::sway
