// The X11 backend's rules for the X server's errors, without a display: which are expected
// and dropped, which an error trap catches (by the serial of the request refused, every
// one of them), and that every other one is reported once for each request and error.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <X11/X.h>
#include <X11/Xproto.h>

#include "x11/x11_errors.h"

namespace orv::backend::x11 {
namespace {

// Takes the error before the minor code, though Refusal stores them the other way round, so that
// core requests can leave the minor code at 0. The two texts stay empty because routing is tested
// on serials and codes alone; the Describe tests build their Refusals in full.
Refusal refusal(unsigned long serial, int request, int error, int minor = 0) {
    return {serial, request, minor, error, "", ""};
}

TEST(ErrorRules, DropOnlyTheExpectedErrorsAndOnlyWhereTheyAreExpected) {
    const struct {
        const char* name;
        Expected trap;  // Nothing: no trap open
        Refusal error;
        // With both false the error is dropped: Route does not ask for a report and the trap holds
        // nothing. No row sets both, since an error kept by a trap is not reported while it is
        // routed.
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
    // Each row gets fresh rules, because a request and error once reported would stay quiet in
    // later rows. The trap opens at serial 5 and every row's request is serial 10, so all of them
    // fall inside it.
    for (const auto& c : cases) {
        ErrorRules rules;
        rules.Open(5, c.trap);
        EXPECT_EQ(rules.Expects(c.error), !c.reported && !c.caught) << c.name << ": told from its numbers";
        EXPECT_EQ(rules.Route(c.error), c.reported) << c.name;
        // Taking the caught errors empties the trap, which is why Close must then have nothing
        // left to report, even in the rows where something was caught.
        EXPECT_EQ(!rules.TakeCaught().empty(), c.caught) << c.name;
        EXPECT_TRUE(rules.Close().empty()) << c.name;
    }
    ErrorRules outside;
    EXPECT_FALSE(outside.Expects(refusal(10, X_GetProperty, BadWindow))) << "outside any trap";
    EXPECT_TRUE(outside.Route(refusal(10, X_GetProperty, BadWindow))) << "a gone window read outside any trap";
    // Which trap judges an error depends on the request's serial, not on which trap is innermost
    // when the error arrives. Serial 10 lies between 5 and 20 and gets the outer trap's
    // expectation; serial 20 is the inner trap's own first request and gets Nothing.
    ErrorRules nested;
    nested.Open(5, Expected::AnotherClientsWindowGone);
    nested.Open(20, Expected::Nothing);
    EXPECT_TRUE(nested.Expects(refusal(10, X_GetProperty, BadWindow))) << "a request sent before the inner trap";
    EXPECT_FALSE(nested.Expects(refusal(20, X_GetProperty, BadWindow))) << "one sent inside it";
}

TEST(ErrorRules, ReportTheSameRequestAndErrorOnce) {
    ErrorRules rules;
    // What counts as the same is the request code, minor code and error code together. The serial
    // differs on each call here and plays no part, so serial 2 is silent after serial 1, while
    // 140.1 and 140.2 are each reported.
    EXPECT_TRUE(rules.Route(refusal(1, X_SendEvent, BadWindow)));
    EXPECT_FALSE(rules.Route(refusal(2, X_SendEvent, BadWindow))) << "again";
    EXPECT_TRUE(rules.Route(refusal(3, X_SendEvent, BadValue))) << "another error";
    EXPECT_TRUE(rules.Route(refusal(4, X_ConfigureWindow, BadWindow))) << "another request";
    EXPECT_TRUE(rules.Route(refusal(5, 140, BadValue, 1)));
    EXPECT_TRUE(rules.Route(refusal(6, 140, BadValue, 2))) << "another request of the same extension";
    // A trap's error that nobody took is reported on closing, under the same rule.
    rules.Open(7, Expected::Nothing);
    rules.Route(refusal(8, X_SendEvent, BadWindow));
    EXPECT_TRUE(rules.Close().empty()) << "reported before";
    rules.Open(9, Expected::Nothing);
    // Serial 9 equals the serial the trap was opened with, so the first request of a trap already
    // belongs to it.
    rules.Route(refusal(9, X_CreateGC, BadMatch));
    EXPECT_EQ(rules.Close().size(), 1u) << "new";
}

// Reduces refusals to their request codes, keeping order and repeats, so that a test can compare
// sequence as well as content.
std::vector<int> requests(const std::vector<Refusal>& refusals) {
    std::vector<int> codes;
    for (const Refusal& r : refusals) codes.push_back(r.request_code);
    return codes;
}

TEST(ErrorRules, ATrapKeepsEveryErrorOfWhatWasSentWhileItWasOpen) {
    ErrorRules rules;
    rules.Open(100, Expected::Nothing);
    EXPECT_TRUE(rules.Route(refusal(99, X_ConfigureWindow, BadWindow))) << "sent before the trap: reported";
    rules.Route(refusal(100, X_CreateWindow, BadAlloc));
    rules.Route(refusal(101, X_CreateGC, BadDrawable));  // follows from the first, and is kept too
    rules.Open(110, Expected::Nothing);
    rules.Route(refusal(111, X_ChangeProperty, BadAtom));
    // Arrives after serial 111 while the inner trap is open, yet 105 is below 110 and so goes to
    // the outer trap. It lands there behind 100 and 101, because a trap keeps errors in order of
    // arrival.
    rules.Route(refusal(105, X_MapWindow, BadWindow));  // the outer trap's, sent before the inner one
    // TakeCaught works on the innermost open trap, so the outer trap's errors can be taken only
    // after the inner Close.
    const Caught inner = rules.TakeCaught();
    EXPECT_EQ(requests(inner.kinds), std::vector<int>{X_ChangeProperty});
    EXPECT_EQ(inner.count, 1u);
    EXPECT_TRUE(rules.Close().empty()) << "taken, so not reported";
    const Caught outer = rules.TakeCaught();
    EXPECT_EQ(requests(outer.kinds), (std::vector<int>{X_CreateWindow, X_CreateGC, X_MapWindow})) << "in their order";
    EXPECT_TRUE(rules.Close().empty());
    // The same request and error was caught at serial 100 but taken, never reported, so it does
    // not count as a repeat here.
    EXPECT_TRUE(rules.Route(refusal(120, X_CreateWindow, BadAlloc))) << "closed: reported again";
}

TEST(ErrorRules, ATrapClosedUncheckedReportsEachKindOnce) {
    ErrorRules rules;
    EXPECT_TRUE(rules.Route(refusal(1, X_MapWindow, BadWindow)));  // reported outside any trap
    rules.Open(10, Expected::Nothing);
    for (const auto& [request, error] : {std::pair{X_CreateWindow, BadAlloc}, {X_CreateGC, BadDrawable},
                                         {X_CreateWindow, BadAlloc}, {X_MapWindow, BadWindow},
                                         {X_CreateWindow, BadValue}})
        rules.Route(refusal(10, request, error));
    // Of the five refusals, the second X_CreateWindow with BadAlloc is a repeat within the trap
    // and X_MapWindow with BadWindow was reported before it opened. Three remain, X_CreateWindow
    // twice because BadValue is a different error from BadAlloc.
    const std::vector<Refusal> reported = rules.Close();
    EXPECT_EQ(requests(reported), (std::vector<int>{X_CreateWindow, X_CreateGC, X_CreateWindow}))
        << "each request and error once, not the one reported before";
    EXPECT_EQ(reported.back().error_code, BadValue);
}

TEST(ErrorRules, ATrapKeepsAFewKindsAndCountsEveryRefusal) {
    // A server refusing every request of a loop with a different error each time.
    ErrorRules rules;
    rules.Open(1, Expected::Nothing);
    // Two hundred distinct errors would make two hundred kinds. The list stops at Caught::kKinds
    // so that a flood cannot grow it, while the count still reaches 200.
    for (int error = 1; error <= 200; ++error) rules.Route(refusal(5, X_ChangeProperty, error));
    const Caught caught = rules.TakeCaught();
    EXPECT_EQ(caught.kinds.size(), Caught::kKinds);
    EXPECT_EQ(caught.count, 200u);
    EXPECT_TRUE(rules.TakeCaught().empty()) << "taken";
    // Error 7 was already among the 200, but the take cleared the trap without closing it, so it
    // is caught afresh and Close reports it.
    rules.Route(refusal(6, X_ChangeProperty, 7));
    EXPECT_EQ(rules.Close().size(), 1u) << "caught after the take";
}

// Errors nobody waits for: dropped where expected whenever they come, while the scope is
// open and after; outside it, or of another kind, reported as ever.
TEST(ErrorRules, ExpectedErrorsNotWaitedForAreDroppedWheneverTheyCome) {
    ErrorRules rules;
    // The last argument is how far the server has got, here serial 90, which lets expectations for
    // requests already handled be discarded.
    rules.Expect(100, Expected::SelectionRequestorGone, 90);
    EXPECT_FALSE(rules.Route(refusal(100, X_ChangeProperty, BadWindow))) << "while the scope is open";
    // The closing serial is inclusive: the scope covers 100 to 102, and 103 is the first request
    // outside it.
    rules.Unexpect(102);
    EXPECT_FALSE(rules.Route(refusal(102, X_SendEvent, BadWindow))) << "after it closed";
    EXPECT_TRUE(rules.Expects(refusal(101, X_ChangeProperty, BadAtom)));
    // The same request and error was dropped at serial 100. Dropping does not mark it as reported,
    // so this first one outside the scope still gets through.
    EXPECT_TRUE(rules.Route(refusal(103, X_ChangeProperty, BadWindow))) << "a request sent after the scope";
    EXPECT_TRUE(rules.Route(refusal(101, X_CreateWindow, BadAlloc))) << "an error no one expects";
    EXPECT_TRUE(rules.Route(refusal(99, X_SendEvent, BadValue))) << "a request sent before";
}

// A flood of scopes, one after another, each with its request: the list stays as long as
// the requests the server has not handled yet, however many there were.
TEST(ErrorRules, ExpectationsStayAsFewAsTheRequestsInFlight) {
    ErrorRules rules;
    // Every scope covers one serial and the next starts right after it, so all 100000 can merge
    // into a single run.
    for (unsigned long serial = 1000; serial < 101000; ++serial) {
        rules.Expect(serial, Expected::FocusWindowUnmapped, serial - 10);  // the server ten behind
        rules.Unexpect(serial);
    }
    EXPECT_EQ(rules.ExpectationsHeld(), 1u) << "contiguous runs of one kind join";
    // The server had reached 100989 at the last Expect, so 100995 is still in flight and merging
    // must not have lost it.
    EXPECT_FALSE(rules.Route(refusal(100995, X_SetInputFocus, BadMatch)));
    for (unsigned long serial = 200000; serial < 300000; serial += 2) {  // another request between each
        // Gaps of one serial and alternating kinds prevent merging, so only discarding handled
        // serials keeps the list short. At the last step, serial 299998, the server is at 299988:
        // the five from 299990 on must stay, and the bound of 6 leaves room for 299988 itself.
        rules.Expect(serial, serial % 4 ? Expected::FocusWindowUnmapped : Expected::SelectionRequestorGone, serial - 10);
        rules.Unexpect(serial);
    }
    EXPECT_LE(rules.ExpectationsHeld(), 6u);
    EXPECT_FALSE(rules.Route(refusal(299998, X_SetInputFocus, BadMatch)));
    EXPECT_TRUE(rules.Route(refusal(299999, X_SetInputFocus, BadMatch))) << "the request between";
}

TEST(ErrorRules, DescribeNamesTheRequestAndTheError) {
    EXPECT_EQ(Describe({7, X_GetProperty, 0, BadWindow, "X_GetProperty", "BadWindow (invalid Window parameter)"}),
              "request 20.0 (X_GetProperty): BadWindow (invalid Window parameter)");
    // Without texts the description falls back to numbers: the parentheses disappear and the error
    // code stands in for its name. The serial, 7, is not shown in either form.
    EXPECT_EQ(Describe({7, 140, 3, 150, "", ""}), "request 140.3: error 150");
}

TEST(ErrorRules, DescribeNamesAFewOfATrapsRefusalsAndCountsTheRest) {
    // Two refusals carry texts and two do not, so the joined descriptions mix both forms;
    // X_MapWindow with BadWindow reads as request 8.0, error 3.
    const Refusal create{1, X_CreateWindow, 0, BadAlloc, "X_CreateWindow", "BadAlloc"},
        gc{2, X_CreateGC, 0, BadDrawable, "X_CreateGC", "BadDrawable"}, map{3, X_MapWindow, 0, BadWindow, "", ""},
        property{4, X_ChangeProperty, 0, BadAtom, "", ""};
    // At most three kinds are named, and the tail is the count less those named: one kind with a
    // count of 4 gives 3 more, four kinds with a count of 9 give 6 more. When the count equals the
    // number named there is no tail.
    const struct {
        Caught caught;
        std::string said;
    } cases[] = {
        {{{create}, 1}, "request 1.0 (X_CreateWindow): BadAlloc"},
        {{{create, gc}, 2}, "request 1.0 (X_CreateWindow): BadAlloc; request 55.0 (X_CreateGC): BadDrawable"},
        {{{create}, 4}, "request 1.0 (X_CreateWindow): BadAlloc; and 3 more"},
        {{{create, gc, map}, 3},
         "request 1.0 (X_CreateWindow): BadAlloc; request 55.0 (X_CreateGC): BadDrawable; request 8.0: error 3"},
        {{{create, gc, map, property}, 9},
         "request 1.0 (X_CreateWindow): BadAlloc; request 55.0 (X_CreateGC): BadDrawable; request 8.0: error 3; "
         "and 6 more"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(c.caught), c.said);
}

}  // namespace
}  // namespace orv::backend::x11
