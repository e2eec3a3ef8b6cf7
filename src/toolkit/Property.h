// Properties in the component style: `Form->Width = 300;` calls the owner's setter and
// `int w = Form->Width;` its getter, so application code reads as assignments while every
// change takes effect at once. A property stores nothing but its owner.
#pragma once

#include <utility>

namespace orv::vcl {

template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(T)>
class Property {
public:
    explicit Property(Owner* owner) : owner_(owner) {}
    Property(const Property&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T operator()() const { return (owner_->*Get)(); }
    Property& operator=(T value) {
        (owner_->*Set)(std::move(value));
        return *this;
    }
    Property& operator=(const Property& other) { return *this = T(other); }

private:
    Owner* owner_;
};

template <class Owner, class T, T (Owner::*Get)() const>
class ReadOnlyProperty {
public:
    explicit ReadOnlyProperty(const Owner* owner) : owner_(owner) {}
    ReadOnlyProperty(const ReadOnlyProperty&) = delete;
    ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;

    operator T() const { return (owner_->*Get)(); }
    T operator()() const { return (owner_->*Get)(); }

private:
    const Owner* owner_;
};

// A property that is only ever set, where reading back what was set would say nothing true
// (the clipboard's text belongs to whichever program put it there last).
template <class Owner, class T, void (Owner::*Set)(T)>
class WriteOnlyProperty {
public:
    explicit WriteOnlyProperty(Owner* owner) : owner_(owner) {}
    WriteOnlyProperty(const WriteOnlyProperty&) = delete;

    WriteOnlyProperty& operator=(T value) {
        (owner_->*Set)(std::move(value));
        return *this;
    }

private:
    Owner* owner_;
};

}  // namespace orv::vcl
