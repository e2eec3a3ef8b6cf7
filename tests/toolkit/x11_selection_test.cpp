// The X11 clipboard's decisions without a display: the STRING text, the times a request may
// carry, and MULTIPLE requests however malformed their list of pairs.
#include <gtest/gtest.h>

#include <vector>

#include "x11/x11_selection.h"

namespace orv::backend::x11 {
namespace {

TEST(ClipboardText, IsLatin1OnlyWhereEveryCharacterHasALatin1Code) {
    const struct {
        const char* name;
        std::string utf8;
        std::optional<std::string> latin1;
    } cases[] = {
        {"the size readout", "960/540 px", "960/540 px"},
        {"nothing", "", ""},
        {"the last two-byte characters", "\xC2\x80\xC3\xBF", std::string("\x80\xFF")},
        {"a multiplication sign", "3\xC3\x97" "4", std::string("3\xD7" "4")},
        {"a character past U+00FF", "\xC4\x80", std::nullopt},
        {"the euro sign", "\xE2\x82\xAC", std::nullopt},
        {"a lead byte at the end", "a\xC3", std::nullopt},
        {"a lead byte before no continuation", "\xC3" "a", std::nullopt},
        {"a lone continuation byte", "\x80", std::nullopt},
        {"an overlong encoding of 'A'", "\xC1\x81", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Latin1FromUtf8(c.utf8), c.latin1) << c.name;
}

TEST(ClipboardRequestTime, IsAnsweredFromTheOwnershipItComesAfterAcrossTheWrap) {
    const struct {
        std::uint32_t time, owned_since;
        bool answered;
    } cases[] = {
        {0, 5000, true},              // CurrentTime
        {5000, 5000, true},           // the very time the ownership began
        {5001, 5000, true},
        {4999, 5000, false},          // made before the program owned the clipboard
        {10, 0xFFFFFF00u, true},      // after the wrap
        {0xFFFFFF00u, 10, false},     // before it
        {0x80000000u, 1, true},
        {0x80000001u, 1, false},      // half the range ahead is taken as behind
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtOrAfter(c.time, c.owned_since), c.answered) << c.time << " against " << c.owned_since;
}

TEST(ClipboardMultiple, AnswersEachPairAndRefusesWhatCannotBeConverted) {
    std::vector<std::pair<long, long>> converted;
    const auto convert = [&](long target, long property) {
        converted.emplace_back(target, property);
        return target != 99;  // 99: a target the owner does not have
    };
    EXPECT_EQ(AnswerPairs({1, 10, 99, 11, 2, 0, 3, 12, 4}, convert), (std::vector<long>{1, 10, 99, 0, 2, 0, 3, 12}))
        << "refused, property None, and an odd last item";
    EXPECT_EQ(converted, (std::vector<std::pair<long, long>>{{1, 10}, {99, 11}, {3, 12}}))
        << "a pair without a property is never converted";
    EXPECT_TRUE(AnswerPairs({}, convert).empty());
    EXPECT_TRUE(AnswerPairs({7}, convert).empty());
}

}  // namespace
}  // namespace orv::backend::x11
