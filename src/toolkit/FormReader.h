// Applying a form definition to a form: children are made from a registry of classes,
// bound to the form's published fields, and each property is handed to its component.
// Every fault (an unknown class, property, value or handler) throws formdef::Error with
// the definition's file name and line.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "Classes.h"
#include "Graphics.h"
#include "formdef/form_definition.h"

namespace orv::vcl {

class TForm;
class TControl;

// Typed access to property values, failing with the file and line of the property.
class PropertyReader {
public:
    PropertyReader(std::string file, TForm& form) : file_(std::move(file)), form_(form) {}

    [[noreturn]] void Fail(int line, const std::string& message) const;
    [[noreturn]] void Fail(const formdef::Property& p, const std::string& message) const { Fail(p.line, message); }

    int Integer(const formdef::Property& p) const;
    bool Boolean(const formdef::Property& p) const;
    std::string String(const formdef::Property& p) const;
    const formdef::Binary& Binary(const formdef::Property& p) const;
    TColor Color(const formdef::Property& p) const;
    template <class E> E Enum(const formdef::Property& p, std::initializer_list<std::pair<const char*, E>> names) const {
        const std::string name = Identifier(p);
        for (const auto& [n, v] : names)
            if (name == n) return v;
        Fail(p, "'" + name + "' is not a value of " + p.name + " that this toolkit supports");
    }
    unsigned Set(const formdef::Property& p, std::initializer_list<std::pair<const char*, unsigned>> names) const;
    // Font.Name, Font.Height... of `font`; false when p is not a font property.
    bool Font(const formdef::Property& p, TFont& font) const;

    TNotifyEvent NotifyEvent(const formdef::Property& p) const;
    TKeyEvent KeyEvent(const formdef::Property& p) const;
    TCloseEvent CloseEvent(const formdef::Property& p) const;

private:
    std::string Identifier(const formdef::Property& p) const;
    template <class Event> Event Handler(const formdef::Property& p, const char* kind) const;

    std::string file_;
    TForm& form_;
};

// Reads `text` into `form`, whose class must be `class_name`.
void ReadForm(TForm& form, const std::string& class_name, std::string_view text, const std::string& file);

}  // namespace orv::vcl
