// What the X11 backend does with an error the X server sends: drop it when it is one the
// program provokes knowingly (the named list below), hand it to the error trap open
// around the requests that caused it, which keeps every one, or else report it once. Free
// of Xlib (only the protocol's numbers), so that the rules are tested natively.
#pragma once

#include <climits>
#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace orv::backend::x11 {

// One refused request, as the server tells of it and Xlib names it.
struct Refusal {
    unsigned long serial = 0;  // of the request refused
    int request_code = 0, minor_code = 0, error_code = 0;
    std::string request_name;  // "X_GetProperty"; empty for an extension's request
    std::string error_text;    // "BadWindow (invalid Window parameter)"
};

// "request 20.0 (X_GetProperty): BadWindow (invalid Window parameter)"
std::string Describe(const Refusal& refusal);

// What a trap caught and did not expect: the first refusal of each request and error, in
// the order they came (at most kKinds of them, however many the server sends), and how
// many refusals in all.
struct Caught {
    static constexpr std::size_t kKinds = 8;
    std::vector<Refusal> kinds;
    unsigned long count = 0;
    bool empty() const { return count == 0; }
};

// The first few kinds, then how many more refusals there were:
// "request 1.0 (X_CreateWindow): BadAlloc (...); request 55.0 (X_CreateGC): ...; and 4 more"
std::string Describe(const Caught& caught);

// The errors the program provokes knowingly and ignores, each where it may come.
enum class Expected : unsigned {
    Nothing = 0,
    // Reading a property or the children of a window another client owns (a dock's struts):
    // the window may be destroyed between being listed (in _NET_CLIENT_LIST, or as a child)
    // and being read, and then reserves nothing.
    AnotherClientsWindowGone = 1u << 0,
    // Giving the keyboard focus to one of the program's windows when the window manager
    // offers it or a press comes: the window manager may have unmapped the window (to
    // minimise it) since, and then it takes no focus.
    FocusWindowUnmapped = 1u << 1,
    // Answering another client's request for the clipboard's text: its window may be gone,
    // and the property it names for the answer may be no atom at all; the answer is then
    // lost, as a request so made deserves.
    SelectionRequestorGone = 1u << 2,
};

bool IsExpected(const Refusal& refusal, Expected expected);

// The error traps that are open, innermost last, and the errors reported so far. A trap
// catches the errors of the requests sent while it is open (from its first serial on).
class ErrorRules {
public:
    void Open(unsigned long first_serial, Expected expected);
    // Closes the innermost trap: of what it caught and nobody took, each kind that has not
    // been reported before, to be reported now.
    std::vector<Refusal> Close();
    // What the innermost trap caught, which it no longer holds.
    Caught TakeCaught();
    // Drops an expected error or gives it to its trap; true when it is to be reported now,
    // which is only the first time the same request is refused with the same error.
    bool Route(const Refusal& refusal);
    // Whether Route will drop the error as expected, from its numbers alone: the words for
    // it need not be looked up (which loads Xlib's error database for good).
    bool Expects(const Refusal& refusal) const;

    // The expected errors of the requests sent from `first_serial` on, until Unexpect names
    // the last of them, are dropped whenever they come: nothing waits for them (an answer to
    // another client, sent at its rate). `processed` is the last request the server is known
    // to have handled: what lies before it can bring no more errors and is forgotten, and a
    // run that follows the last one with the same expectation joins it, so the list stays as
    // short as the requests in flight.
    void Expect(unsigned long first_serial, Expected expected, unsigned long processed);
    void Unexpect(unsigned long last_serial);
    std::size_t ExpectationsHeld() const { return expectations_.size(); }

private:
    bool FirstReport(const Refusal& refusal);
    bool ExpectedWithoutWaiting(const Refusal& refusal) const;

    struct Trap {
        unsigned long first_serial;
        Expected expected;
        Caught caught;
    };
    std::vector<Trap> traps_;
    struct Expectation {
        unsigned long first_serial, last_serial;  // last: open until Unexpect
        Expected expected;
    };
    std::deque<Expectation> expectations_;
    std::set<std::tuple<int, int, int>> reported_;  // request, minor, error
};

}  // namespace orv::backend::x11
