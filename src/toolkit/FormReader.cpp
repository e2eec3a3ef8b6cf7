// Form definitions applied to forms: class registry, field binding and typed values.
#include "FormReader.h"

#include <functional>
#include <map>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace orv::vcl {

namespace {

using Factory = std::function<TControl*(TComponent* owner)>;

// The class names a definition may use for children. A new control class needs an entry here, or
// ReadForm rejects it. The map is built on the first call and shared by later ones, so ReadForm
// can compare iterators from separate calls.
const std::map<std::string, Factory>& ControlClasses() {
    static const std::map<std::string, Factory> classes = {
        {"TImage", [](TComponent* owner) { return new TImage(owner); }},
        {"TLabel", [](TComponent* owner) { return new TLabel(owner); }},
        {"TTrackBar", [](TComponent* owner) { return new TTrackBar(owner); }},
    };
    return classes;
}

// Null when the property holds another type of value, which callers turn into an error. The
// pointer refers into p and lasts no longer than p's value.
template <class T> const T* As(const formdef::Property& p) { return std::get_if<T>(&p.value); }

}  // namespace

void PropertyReader::Fail(int line, const std::string& message) const { throw formdef::Error(file_, line, message); }

int PropertyReader::Integer(const formdef::Property& p) const {
    const auto* v = As<std::int64_t>(p);
    if (!v) Fail(p, p.name + " must be an integer");
    // Checked while still 64 bits wide, since the cast would otherwise change the number:
    // 2147483648 fails here instead of turning negative.
    if (*v < INT32_MIN || *v > INT32_MAX) Fail(p, p.name + " is out of range");
    return int(*v);
}

bool PropertyReader::Boolean(const formdef::Property& p) const {
    // True and False are stored as identifiers, so a number such as 1 already fails inside
    // Identifier. The match is case-sensitive.
    const std::string v = Identifier(p);
    if (v == "True") return true;
    if (v == "False") return false;
    Fail(p, p.name + " must be True or False, not '" + v + "'");
}

std::string PropertyReader::String(const formdef::Property& p) const {
    const auto* v = As<std::string>(p);
    if (!v) Fail(p, p.name + " must be a string");
    return *v;
}

// Returns a reference into the property, not a copy, so it is valid only while the parsed
// definition lives.
const formdef::Binary& PropertyReader::Binary(const formdef::Property& p) const {
    const auto* v = As<formdef::Binary>(p);
    if (!v) Fail(p, p.name + " must be binary data");
    return *v;
}

std::string PropertyReader::Identifier(const formdef::Property& p) const {
    const auto* v = As<formdef::Identifier>(p);
    if (!v) Fail(p, p.name + " must be a name");
    return v->name;
}

TColor PropertyReader::Color(const formdef::Property& p) const {
    // Anything but an integer is taken as a colour name, and one outside this list fails in Enum.
    // Numbers must also pass IsKnownColor.
    if (!As<std::int64_t>(p))
        return Enum<TColor>(p, {{"clBtnFace", clBtnFace}, {"clWindowText", clWindowText}, {"clBlack", clBlack}});
    const TColor color = Integer(p);
    if (!IsKnownColor(color)) Fail(p, p.name + " is not a colour this toolkit knows");
    return color;
}

// Combines the bits of the named members: items mapped to 1 and 4 give 5. An empty set gives 0,
// and a repeated item changes nothing.
unsigned PropertyReader::Set(const formdef::Property& p, std::initializer_list<std::pair<const char*, unsigned>> names) const {
    const auto* v = As<formdef::Set>(p);
    if (!v) Fail(p, p.name + " must be a set");
    unsigned bits = 0;
    for (const std::string& item : *v) {
        unsigned bit = 0;
        for (const auto& [n, b] : names)
            if (item == n) bit = b;
        // Zero means no name matched, so entries in names must have nonzero bits.
        if (!bit) Fail(p, "'" + item + "' is not a member of " + p.name);
        bits |= bit;
    }
    return bits;
}

// False means only that the name is not a font property, so the caller can try others; a bad value
// for a known name throws instead.
bool PropertyReader::Font(const formdef::Property& p, TFont& font) const {
    if (p.name == "Font.Name") font.Name = String(p);
    else if (p.name == "Font.Height") font.Height = Integer(p);
    else if (p.name == "Font.Color") font.Color = Color(p);
    else if (p.name == "Font.Charset") font.Charset = Enum<int>(p, {{"DEFAULT_CHARSET", DEFAULT_CHARSET}});
    else if (p.name == "Font.Style")
        font.Style = Set(p, {{"fsBold", unsigned(TFontStyle::fsBold)}, {"fsItalic", unsigned(TFontStyle::fsItalic)},
                             {"fsUnderline", unsigned(TFontStyle::fsUnderline)},
                             {"fsStrikeOut", unsigned(TFontStyle::fsStrikeOut)}});
    else return false;
    return true;
}

// Finds a handler by name in the form, then checks that its signature is the one the event takes.
// The form must therefore know its handlers before ReadForm runs.
template <class Event> Event PropertyReader::Handler(const formdef::Property& p, const char* kind) const {
    const std::string name = Identifier(p);
    const THandler* handler = form_.FindHandler(name);
    if (!handler) Fail(p, "unknown handler '" + name + "' for " + p.name);
    const Event* event = std::get_if<Event>(handler);
    if (!event) Fail(p, "handler '" + name + "' is not " + kind + " for " + p.name);
    return *event;
}

TNotifyEvent PropertyReader::NotifyEvent(const formdef::Property& p) const { return Handler<TNotifyEvent>(p, "a notify event"); }
TKeyEvent PropertyReader::KeyEvent(const formdef::Property& p) const { return Handler<TKeyEvent>(p, "a key event"); }
TCloseEvent PropertyReader::CloseEvent(const formdef::Property& p) const { return Handler<TCloseEvent>(p, "a close event"); }

// The text is parsed in full before the form is touched, so a syntax error leaves it unchanged. A
// later fault can leave it partly filled, with some children already made.
void ReadForm(TForm& form, const std::string& class_name, std::string_view text, const std::string& file) {
    const formdef::Object root = formdef::parse(text, file);
    const PropertyReader reader(file, form);
    if (root.class_name != class_name)
        reader.Fail(root.line, "the definition is of class '" + root.class_name + "', not '" + class_name + "'");
    form.Name = root.name;
    for (const formdef::Property& p : root.properties)
        if (!form.ReadProperty(p, reader)) reader.Fail(p, "unknown property '" + p.name + "' of " + class_name);
    for (const formdef::Object& child : root.children) {
        const auto factory = ControlClasses().find(child.class_name);
        if (factory == ControlClasses().end()) reader.Fail(child.line, "unknown class '" + child.class_name + "'");
        // Only one level of children is supported; the error gives the line of the first nested
        // one.
        if (!child.children.empty()) reader.Fail(child.children[0].line, child.class_name + " cannot hold other components");
        // The constructor registers the control with the form as its owner, so if a later step
        // throws, the form still destroys it.
        TControl* control = factory->second(&form);
        control->Name = child.name;
        if (!form.BindField(child.name, control))
            reader.Fail(child.line, class_name + " has no field '" + child.name + "' of class " + child.class_name);
        control->SetParent(&form);
        for (const formdef::Property& p : child.properties)
            if (!control->ReadProperty(p, reader))
                reader.Fail(p, "unknown property '" + p.name + "' of " + child.class_name);
        // Must follow the last property: the base keeps the bounds read so far as the design
        // layout, and TTrackBar settles its range, whose Min, Max and Position were stored
        // unchecked in whatever order they came.
        control->Loaded();
    }
}

}  // namespace orv::vcl
