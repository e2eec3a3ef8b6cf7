// The modifier keys held with a key, as key handlers and the backends name them.
#pragma once

#include <initializer_list>

namespace orv::vcl {

enum class TShift : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using enum TShift;  // ssShift, ssAlt and ssCtrl, unqualified, as key handlers name them

// A set of held modifier keys.
class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShift> held) {
        for (TShift s : held) Include(s);
    }
    void Include(TShift s) { bits_ |= unsigned(s); }
    bool Contains(TShift s) const { return bits_ & unsigned(s); }
    bool operator==(const TShiftState&) const = default;

private:
    unsigned bits_ = 0;
};

}  // namespace orv::vcl
