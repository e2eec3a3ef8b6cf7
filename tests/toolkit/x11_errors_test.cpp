// The X11 backend's rules for the X server's errors, without a display: which are expected
// and dropped, which an error trap catches (by the serial of the request refused), and
// that every other one is reported once for each request and error.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/Xproto.h>

#include "x11/x11_errors.h"

namespace orv::backend::x11 {
namespace {

Refusal refusal(unsigned long serial, int request, int error, int minor = 0) {
    return {serial, request, minor, error, "", ""};
}

TEST(ErrorRules, DropOnlyTheExpectedErrorsAndOnlyWhereTheyAreExpected) {
    const struct {
        const char* name;
        Expected trap;  // Nothing: no trap open
        Refusal error;
        bool reported, caught;
    } cases[] = {
        {"a gone window read in a trap that expects it", Expected::AnotherClientsWindowGone,
         refusal(10, X_GetProperty, BadWindow), false, false},
        {"another error of the same read", Expected::AnotherClientsWindowGone, refusal(10, X_GetProperty, BadAtom),
         false, true},
        {"a gone window written to in that trap", Expected::AnotherClientsWindowGone,
         refusal(10, X_ChangeProperty, BadWindow), false, true},
        {"a gone window read in a trap that expects nothing", Expected::Nothing, refusal(10, X_GetProperty, BadWindow),
         false, true},
        {"the focus given to a window unmapped since", Expected::FocusWindowUnmapped,
         refusal(10, X_SetInputFocus, BadMatch), false, false},
        {"the focus given to a window gone altogether", Expected::FocusWindowUnmapped,
         refusal(10, X_SetInputFocus, BadWindow), false, true},
        {"the clipboard's text for a requestor gone", Expected::SelectionRequestorGone,
         refusal(10, X_ChangeProperty, BadWindow), false, false},
        {"the clipboard's text into a property that is no atom", Expected::SelectionRequestorGone,
         refusal(10, X_ChangeProperty, BadAtom), false, false},
        {"a MULTIPLE request's pairs read from a property that is no atom", Expected::SelectionRequestorGone,
         refusal(10, X_GetProperty, BadAtom), false, false},
        {"the answer sent to a requestor gone", Expected::SelectionRequestorGone, refusal(10, X_SendEvent, BadWindow),
         false, false},
        {"the server out of memory for the answer", Expected::SelectionRequestorGone,
         refusal(10, X_ChangeProperty, BadAlloc), false, true},
        {"a requestor gone, outside the answer's trap", Expected::AnotherClientsWindowGone,
         refusal(10, X_SendEvent, BadWindow), false, true},
    };
    for (const auto& c : cases) {
        ErrorRules rules;
        rules.Open(5, c.trap);
        EXPECT_EQ(rules.Expects(c.error), !c.reported && !c.caught) << c.name << ": told from its numbers";
        EXPECT_EQ(rules.Route(c.error), c.reported) << c.name;
        EXPECT_EQ(rules.TakeCaught().has_value(), c.caught) << c.name;
        EXPECT_FALSE(rules.Close().has_value()) << c.name;
    }
    ErrorRules outside;
    EXPECT_FALSE(outside.Expects(refusal(10, X_GetProperty, BadWindow))) << "outside any trap";
    EXPECT_TRUE(outside.Route(refusal(10, X_GetProperty, BadWindow))) << "a gone window read outside any trap";
    ErrorRules nested;
    nested.Open(5, Expected::AnotherClientsWindowGone);
    nested.Open(20, Expected::Nothing);
    EXPECT_TRUE(nested.Expects(refusal(10, X_GetProperty, BadWindow))) << "a request sent before the inner trap";
    EXPECT_FALSE(nested.Expects(refusal(20, X_GetProperty, BadWindow))) << "one sent inside it";
}

TEST(ErrorRules, ReportTheSameRequestAndErrorOnce) {
    ErrorRules rules;
    EXPECT_TRUE(rules.Route(refusal(1, X_SendEvent, BadWindow)));
    EXPECT_FALSE(rules.Route(refusal(2, X_SendEvent, BadWindow))) << "again";
    EXPECT_TRUE(rules.Route(refusal(3, X_SendEvent, BadValue))) << "another error";
    EXPECT_TRUE(rules.Route(refusal(4, X_ConfigureWindow, BadWindow))) << "another request";
    EXPECT_TRUE(rules.Route(refusal(5, 140, BadValue, 1)));
    EXPECT_TRUE(rules.Route(refusal(6, 140, BadValue, 2))) << "another request of the same extension";
    // A trap's error that nobody took is reported on closing, under the same rule.
    rules.Open(7, Expected::Nothing);
    rules.Route(refusal(8, X_SendEvent, BadWindow));
    EXPECT_FALSE(rules.Close().has_value()) << "reported before";
    rules.Open(9, Expected::Nothing);
    rules.Route(refusal(9, X_CreateGC, BadMatch));
    EXPECT_TRUE(rules.Close().has_value()) << "new";
}

TEST(ErrorRules, ATrapCatchesTheFirstErrorOfWhatWasSentWhileItWasOpen) {
    ErrorRules rules;
    rules.Open(100, Expected::Nothing);
    EXPECT_TRUE(rules.Route(refusal(99, X_ConfigureWindow, BadWindow))) << "sent before the trap: reported";
    rules.Route(refusal(100, X_CreateWindow, BadAlloc));
    rules.Route(refusal(101, X_CreateGC, BadDrawable));  // follows from the first
    rules.Open(110, Expected::Nothing);
    rules.Route(refusal(111, X_ChangeProperty, BadAtom));
    rules.Route(refusal(105, X_MapWindow, BadWindow));  // the outer trap's, sent before the inner one
    const std::optional<Refusal> inner = rules.TakeCaught();
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->request_code, X_ChangeProperty);
    EXPECT_FALSE(rules.Close().has_value()) << "taken, so not reported";
    const std::optional<Refusal> outer = rules.TakeCaught();
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->request_code, X_CreateWindow) << "the first, not what followed from it";
    EXPECT_FALSE(rules.Close().has_value());
    EXPECT_TRUE(rules.Route(refusal(120, X_CreateWindow, BadAlloc))) << "closed: reported again";
}

TEST(ErrorRules, DescribeNamesTheRequestAndTheError) {
    EXPECT_EQ(Describe({7, X_GetProperty, 0, BadWindow, "X_GetProperty", "BadWindow (invalid Window parameter)"}),
              "request 20.0 (X_GetProperty): BadWindow (invalid Window parameter)");
    EXPECT_EQ(Describe({7, 140, 3, 150, "", ""}), "request 140.3: error 150");
}

}  // namespace
}  // namespace orv::backend::x11
