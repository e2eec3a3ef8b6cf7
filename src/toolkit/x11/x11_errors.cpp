// The X11 backend's rules for the errors the X server sends: the expected ones, the
// traps around requests whose refusal a caller wants to see, and reporting the rest once.
#include "x11/x11_errors.h"

#include <X11/X.h>
#include <X11/Xproto.h>

namespace orv::backend::x11 {

namespace {

// The request and the error of each expected one.
struct ExpectedError {
    Expected which;
    int request_code, error_code;
};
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

}  // namespace

std::string Describe(const Refusal& r) {
    std::string text = "request " + std::to_string(r.request_code) + "." + std::to_string(r.minor_code);
    if (!r.request_name.empty()) text += " (" + r.request_name + ")";
    return text + ": " + (r.error_text.empty() ? "error " + std::to_string(r.error_code) : r.error_text);
}

bool IsExpected(const Refusal& r, Expected expected) {
    for (const ExpectedError& e : kExpectedErrors)
        if ((unsigned(e.which) & unsigned(expected)) && e.request_code == r.request_code && e.error_code == r.error_code)
            return true;
    return false;
}

void ErrorRules::Open(unsigned long first_serial, Expected expected) {
    traps_.push_back({first_serial, expected, std::nullopt});
}

std::optional<Refusal> ErrorRules::Close() {
    std::optional<Refusal> caught = TakeCaught();
    traps_.pop_back();
    if (caught && !FirstReport(*caught)) caught.reset();
    return caught;
}

std::optional<Refusal> ErrorRules::TakeCaught() {
    std::optional<Refusal> caught;
    if (!traps_.empty()) caught.swap(traps_.back().caught);
    return caught;
}

bool ErrorRules::Route(const Refusal& refusal) {
    // The innermost trap open when the request was sent; later traps opened after it.
    for (auto trap = traps_.rbegin(); trap != traps_.rend(); ++trap) {
        if (trap->first_serial > refusal.serial) continue;
        // A trap keeps the first error it catches; those after it mostly follow from it.
        if (!IsExpected(refusal, trap->expected) && !trap->caught) trap->caught = refusal;
        return false;
    }
    return FirstReport(refusal);  // outside every trap, nothing is expected
}

bool ErrorRules::Expects(const Refusal& refusal) const {
    for (auto trap = traps_.rbegin(); trap != traps_.rend(); ++trap)
        if (trap->first_serial <= refusal.serial) return IsExpected(refusal, trap->expected);
    return false;
}

bool ErrorRules::FirstReport(const Refusal& r) {
    return reported_.insert({r.request_code, r.minor_code, r.error_code}).second;
}

}  // namespace orv::backend::x11
