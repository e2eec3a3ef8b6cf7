// The X11 backend's rules for the errors the X server sends: the expected ones, the
// traps around requests whose refusals a caller wants to see, and reporting the rest once.
#include "x11/x11_errors.h"

#include <algorithm>
#include <utility>

#include <X11/X.h>
#include <X11/Xproto.h>

namespace orv::backend::x11 {

namespace {

// The request and the error of each expected one.
struct ExpectedError {
    // One bit of Expected; several rows may carry the same bit.
    Expected which;
    int request_code, error_code;
};
// Request and error must match in the same row: BadWindow from X_SetInputFocus, for instance, is
// not expected and goes on to be reported.
constexpr ExpectedError kExpectedErrors[] = {
    {Expected::AnotherClientsWindowGone, X_GetProperty, BadWindow},
    {Expected::AnotherClientsWindowGone, X_QueryTree, BadWindow},
    {Expected::FocusWindowUnmapped, X_SetInputFocus, BadMatch},
    {Expected::SelectionRequestorGone, X_GetProperty, BadWindow},
    {Expected::SelectionRequestorGone, X_GetProperty, BadAtom},
    {Expected::SelectionRequestorGone, X_ChangeProperty, BadWindow},
    {Expected::SelectionRequestorGone, X_ChangeProperty, BadAtom},
    {Expected::SelectionRequestorGone, X_SendEvent, BadWindow},
};

// The kinds a trap's description names before it counts the rest.
constexpr std::size_t kNamedKinds = 3;

// The serial and the texts are left out, so the same request failing again the same way is one
// kind.
bool SameKind(const Refusal& a, const Refusal& b) {
    return a.request_code == b.request_code && a.minor_code == b.minor_code && a.error_code == b.error_code;
}

// The count rises even for a repeat or when the list of kinds is full: ten different refusals
// leave a count of 10 and 8 kinds.
void Keep(Caught& caught, const Refusal& refusal) {
    ++caught.count;
    for (const Refusal& kept : caught.kinds)
        if (SameKind(kept, refusal)) return;
    if (caught.kinds.size() < Caught::kKinds) caught.kinds.push_back(refusal);
}

}  // namespace

std::string Describe(const Refusal& r) {
    std::string text = "request " + std::to_string(r.request_code) + "." + std::to_string(r.minor_code);
    if (!r.request_name.empty()) text += " (" + r.request_name + ")";
    return text + ": " + (r.error_text.empty() ? "error " + std::to_string(r.error_code) : r.error_text);
}

std::string Describe(const Caught& caught) {
    std::string text;
    const std::size_t named = std::min(caught.kinds.size(), kNamedKinds);
    for (std::size_t i = 0; i < named; ++i) text += (i ? "; " : "") + Describe(caught.kinds[i]);
    // The remainder counts refusals, not kinds: one kind refused five times is named once,
    // followed by "and 4 more".
    if (caught.count > named) text += "; and " + std::to_string(caught.count - named) + " more";
    return text;
}

bool IsExpected(const Refusal& r, Expected expected) {
    // `expected` may combine several bits. Nothing has none, so it matches no row.
    for (const ExpectedError& e : kExpectedErrors)
        if ((unsigned(e.which) & unsigned(expected)) && e.request_code == r.request_code && e.error_code == r.error_code)
            return true;
    return false;
}

void ErrorRules::Open(unsigned long first_serial, Expected expected) {
    traps_.push_back({first_serial, expected, {}});
}

std::vector<Refusal> ErrorRules::Close() {
    // Taken before the trap is popped, since the trap owns what it caught. A trap must be open
    // here.
    std::vector<Refusal> unreported = TakeCaught().kinds;
    traps_.pop_back();
    // FirstReport also records each kind it is asked about, so a kind returned here is not
    // returned again by a later Close or Route.
    std::erase_if(unreported, [&](const Refusal& refusal) { return !FirstReport(refusal); });
    return unreported;
}

Caught ErrorRules::TakeCaught() {
    Caught caught;
    // The swap leaves an empty Caught behind: the trap stays open and counts afresh. With no trap
    // open the result is empty.
    if (!traps_.empty()) std::swap(caught, traps_.back().caught);
    return caught;
}

bool ErrorRules::Route(const Refusal& refusal) {
    // Expectations come before traps, so a matching error never shows up in a trap that happens to
    // be open. One that lies in a run but does not match it goes on to the traps.
    if (ExpectedWithoutWaiting(refusal)) return false;
    // The innermost trap open when the request was sent; later traps opened after it.
    for (auto trap = traps_.rbegin(); trap != traps_.rend(); ++trap) {
        // With traps opened at serials 10 and 20, a refusal of request 15 skips the inner trap and
        // lands in the outer one, even though it arrives while the inner is open.
        if (trap->first_serial > refusal.serial) continue;
        if (!IsExpected(refusal, trap->expected)) Keep(trap->caught, refusal);
        return false;
    }
    return FirstReport(refusal);  // outside every trap, nothing is expected
}

// Must make the same choices in the same order as Route. False does not mean the error will be
// reported, as a trap may still keep it.
bool ErrorRules::Expects(const Refusal& refusal) const {
    if (ExpectedWithoutWaiting(refusal)) return true;
    for (auto trap = traps_.rbegin(); trap != traps_.rend(); ++trap)
        if (trap->first_serial <= refusal.serial) return IsExpected(refusal, trap->expected);
    return false;
}

void ErrorRules::Expect(unsigned long first_serial, Expected expected, unsigned long processed) {
    while (!expectations_.empty() && expectations_.front().last_serial <= processed) expectations_.pop_front();
    if (!expectations_.empty()) {
        Expectation& last = expectations_.back();
        // Joins only when no other request lies between: after a run 10 to 12, a start at 13
        // reopens it, while a start at 14 makes a new run so that request 13 is not covered.
        if (last.expected == expected && last.last_serial + 1 >= first_serial && last.last_serial != ULONG_MAX) {
            last.last_serial = ULONG_MAX;  // open again, from where it began
            return;
        }
    }
    expectations_.push_back({first_serial, ULONG_MAX, expected});
}

void ErrorRules::Unexpect(unsigned long last_serial) {
    // The last serial is inclusive and closes the newest run; until then ULONG_MAX keeps it open.
    if (!expectations_.empty()) expectations_.back().last_serial = last_serial;
}

bool ErrorRules::ExpectedWithoutWaiting(const Refusal& refusal) const {
    // The oldest run holding the serial decides alone; later runs are not consulted.
    for (const Expectation& e : expectations_)
        if (e.first_serial <= refusal.serial && refusal.serial <= e.last_serial) return IsExpected(refusal, e.expected);
    return false;
}

bool ErrorRules::FirstReport(const Refusal& r) {
    // insert() tells whether the key was new, so the test and the record are one step. The minor
    // code is part of the key, which keeps different requests of one extension apart.
    return reported_.insert({r.request_code, r.minor_code, r.error_code}).second;
}

}  // namespace orv::backend::x11
