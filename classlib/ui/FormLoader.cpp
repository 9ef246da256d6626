#include "FormLoader.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "FileStreams.h"
#include "SysUtils.h"
#include "Text.h"

namespace {

// What a UTF-8 file may begin with.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The colours a description may name.
struct TNamedColor {
    std::string_view name;
    TColor color;
};
constexpr TNamedColor kColors[] = {
    {"clBtnFace", clBtnFace},
    {"clWindowText", clWindowText},
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// A name, or names joined by dots such as Font.Height.
bool IsPropertyName(std::string_view text)
{
    bool atStart = true;
    for (const char c : text) {
        if (atStart ? !IsNameStart(c) : !(IsNameChar(c) || c == '.')) return false;
        atStart = c == '.';
    }
    return !text.empty() && !atStart;
}

// Takes the name at the start of text off it; empty when text starts otherwise.
std::string TakeName(std::string_view& text)
{
    std::size_t length = 0;
    if (!text.empty() && IsNameStart(text[0])) {
        while (length < text.size() && IsNameChar(text[length])) ++length;
    }
    std::string name(text.substr(0, length));
    text.remove_prefix(length);
    return name;
}

// Class names are ASCII names.
std::string InCapitals(std::string name)
{
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return name;
}

class TReader;

// Sets the named property of a component from the value being read; false when
// the component's class has no such property.
using TPropertySetter = bool (*)(TReader& reader, TControl& component, std::string_view name);

// Reads one description. The tables below say, for each class, which properties
// it reads and how: each asks for the kind of value it expects and hands it to a
// setter of the component.
class TReader {
public:
    TReader(TForm& root, const TFormClass& formClass, std::string resourceName, std::string text);
    void ReadRoot();

    // The value of the property being read; each raises unless the whole value
    // is of its kind.
    int ReadInteger();
    std::string ReadString();
    std::string ReadIdent();
    // A colour by its name: clBtnFace or clWindowText.
    TColor ReadColor();
    // A character set by its name: SHIFTJIS_CHARSET.
    BYTE ReadCharset();
    // The handler that the form class publishes under the name the value gives,
    // for the event being read.
    TNotifyEvent ReadMethod();
    // The empty set: "[]".
    void ReadEmptySet();

private:
    // Raises EReadError for the line being read.
    [[noreturn]] void Error(const std::string& fault) const;
    bool NextLine();
    // Reads "object <name>: <class>".
    void ReadObjectHeader(std::string& name, std::string& className);
    // Reads the properties of the object named objectName_, up to its "end", and
    // with them the components of the form's own object (the root).
    void ReadObjectBody(TControl& component, TPropertySetter setProperty, bool isRoot);
    void ReadComponent();
    void Bind(const std::string& name, TComponent* component);

    TForm& root_;
    const TFormClass& formClass_;
    std::string resourceName_;
    std::string text_;
    std::size_t next_ = 0;  // where the line after the current one begins
    int lineNumber_ = 0;
    std::string_view line_;          // the current line, without its indentation
    std::string objectName_;         // the object whose properties are being read
    std::string property_;           // the property being read
    std::string_view value_;         // what follows "=" on a property's line
    std::vector<bool> fieldsBound_;  // one for each of formClass_.fields
};

// A property that the reader sets on a component of class C.
template <typename C>
struct TProperty {
    std::string_view name;
    void (*set)(TReader& reader, C& component);
};

template <typename C, std::size_t N>
bool SetFrom(const TProperty<C> (&properties)[N], TReader& reader, C& component, std::string_view name)
{
    for (const TProperty<C>& property : properties) {
        if (property.name == name) {
            property.set(reader, component);
            return true;
        }
    }
    return false;
}

// Every control's bounds.
constexpr TProperty<TControl> kControlProperties[] = {
    {"Left", [](TReader& reader, TControl& control) { control.SetLeft(reader.ReadInteger()); }},
    {"Top", [](TReader& reader, TControl& control) { control.SetTop(reader.ReadInteger()); }},
    {"Width", [](TReader& reader, TControl& control) { control.SetWidth(reader.ReadInteger()); }},
    {"Height", [](TReader& reader, TControl& control) { control.SetHeight(reader.ReadInteger()); }},
};

constexpr TProperty<TButton> kButtonProperties[] = {
    {"Caption", [](TReader& reader, TButton& button) { button.SetCaption(reader.ReadString()); }},
    {"TabOrder", [](TReader& reader, TButton& button) { button.SetTabOrder(reader.ReadInteger()); }},
    {"OnClick", [](TReader& reader, TButton& button) { button.OnClick = reader.ReadMethod(); }},
};

constexpr TProperty<TForm> kFormProperties[] = {
    {"Caption", [](TReader& reader, TForm& form) { form.SetCaption(reader.ReadString()); }},
    {"Color", [](TReader& reader, TForm& form) { form.SetColor(reader.ReadColor()); }},
    {"Font.Charset", [](TReader& reader, TForm& form) { form.Font().SetCharset(reader.ReadCharset()); }},
    // Kept with the font; the buttons write in the system's window-text colour,
    // which is what the descriptions give.
    {"Font.Color", [](TReader& reader, TForm& form) { form.Font().SetColor(reader.ReadColor()); }},
    {"Font.Height", [](TReader& reader, TForm& form) { form.Font().SetHeight(reader.ReadInteger()); }},
    {"Font.Name", [](TReader& reader, TForm& form) { form.Font().SetName(reader.ReadString()); }},
    // Regular: no other style is offered.
    {"Font.Style", [](TReader& reader, TForm&) { reader.ReadEmptySet(); }},
    // True and False: OnCreate always runs inside construction, right after the
    // description, and nothing is rescaled for the display's density.
    {"OldCreateOrder", [](TReader& reader, TForm&) { reader.ReadIdent(); }},
    {"Scaled", [](TReader& reader, TForm&) { reader.ReadIdent(); }},
    // Design-time metrics: without scaling they change nothing.
    {"PixelsPerInch", [](TReader& reader, TForm&) { reader.ReadInteger(); }},
    {"TextHeight", [](TReader& reader, TForm&) { reader.ReadInteger(); }},
    {"OnCreate", [](TReader& reader, TForm& form) { form.OnCreate = reader.ReadMethod(); }},
    {"OnShow", [](TReader& reader, TForm& form) { form.OnShow = reader.ReadMethod(); }},
};

bool SetImageProperty(TReader& reader, TControl& image, std::string_view name)
{
    return SetFrom(kControlProperties, reader, image, name);
}

bool SetButtonProperty(TReader& reader, TControl& button, std::string_view name)
{
    return SetFrom(kButtonProperties, reader, static_cast<TButton&>(button), name) ||
           SetFrom(kControlProperties, reader, button, name);
}

bool SetFormProperty(TReader& reader, TControl& form, std::string_view name)
{
    return SetFrom(kFormProperties, reader, static_cast<TForm&>(form), name) ||
           SetFrom(kControlProperties, reader, form, name);
}

// The classes of component that a form's description may hold.
struct TComponentClass {
    std::string_view name;
    // Makes a component of the class, owned by the form and put on it.
    TControl* (*create)(TForm& form);
    TPropertySetter setProperty;
};

constexpr TComponentClass kComponentClasses[] = {
    {"TButton", [](TForm& form) -> TControl* { return new TButton(&form, &form); }, &SetButtonProperty},
    {"TImage", [](TForm& form) -> TControl* { return new TImage(&form, &form); }, &SetImageProperty},
};

}  // namespace

void InitForm(TForm& form, const TFormClass& formClass)
{
    const std::string resourceName = InCapitals(formClass.name);
    TResourceStream stream(resourceName);
    std::string text(std::size_t(stream.Remaining()), '\0');
    stream.ReadBuffer(text.data(), std::int64_t(text.size()));
    TReader(form, formClass, resourceName, std::move(text)).ReadRoot();
    form.DoCreate();
}

TReader::TReader(TForm& root, const TFormClass& formClass, std::string resourceName, std::string text)
    : root_(root),
      formClass_(formClass),
      resourceName_(std::move(resourceName)),
      text_(std::move(text)),
      fieldsBound_(formClass.fields.size(), false)
{
    if (std::string_view(text_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        next_ = kByteOrderMark.size();
    }
}

void TReader::ReadRoot()
{
    NextLine();
    std::string className;
    ReadObjectHeader(objectName_, className);
    ReadObjectBody(root_, &SetFormProperty, true);
    if (NextLine()) Error("最後の end の後に行が続いています");

    for (std::size_t i = 0; i < fieldsBound_.size(); ++i) {
        if (!fieldsBound_[i]) {
            throw EReadError("フォーム記述 " + resourceName_ + " に部品 " + formClass_.fields[i].name +
                             " がありません");
        }
    }
}

bool TReader::NextLine()
{
    while (next_ < text_.size()) {
        std::size_t end = text_.find('\n', next_);
        if (end == std::string::npos) end = text_.size();
        line_ = Trimmed(std::string_view(text_).substr(next_, end - next_));
        next_ = end + 1;
        ++lineNumber_;
        if (!line_.empty()) return true;
    }
    line_ = {};
    return false;
}

void TReader::ReadObjectHeader(std::string& name, std::string& className)
{
    std::string_view rest = line_;
    const bool isObject = TakeName(rest) == "object" && !rest.empty() && IsSpace(rest.front());
    rest = Trimmed(rest);
    name = TakeName(rest);
    rest = Trimmed(rest);
    const bool hasColon = !rest.empty() && rest.front() == ':';
    if (hasColon) rest = Trimmed(rest.substr(1));
    className = TakeName(rest);
    if (!isObject || name.empty() || !hasColon || className.empty() || !rest.empty()) {
        Error("'object 名前: クラス' のはずです");
    }
}

void TReader::ReadObjectBody(TControl& component, TPropertySetter setProperty, bool isRoot)
{
    while (NextLine()) {
        if (line_ == "end") return;
        if (isRoot && (line_.substr(0, 7) == "object " || line_.substr(0, 7) == "object\t")) {
            ReadComponent();
            continue;
        }
        const std::size_t equals = line_.find('=');
        const std::string_view name = Trimmed(line_.substr(0, equals));
        if (equals == std::string_view::npos || !IsPropertyName(name)) Error("'プロパティ = 値' のはずです");
        property_ = name;
        value_ = Trimmed(line_.substr(equals + 1));
        if (!setProperty(*this, component, property_)) Error("プロパティ " + property_ + " はありません");
    }
    Error("end がありません");
}

void TReader::ReadComponent()
{
    const std::string rootName = objectName_;
    std::string className;
    ReadObjectHeader(objectName_, className);

    const TComponentClass* componentClass = nullptr;
    for (const TComponentClass& each : kComponentClasses) {
        if (each.name == className) componentClass = &each;
    }
    if (componentClass == nullptr) Error("クラス " + className + " はありません");
    // The form owns what is made here from the start, whatever happens next.
    TControl* const component = componentClass->create(root_);
    Bind(objectName_, component);
    ReadObjectBody(*component, componentClass->setProperty, false);
    objectName_ = rootName;
}

void TReader::Bind(const std::string& name, TComponent* component)
{
    // A component of another class leaves its field unfilled.
    for (std::size_t i = 0; i < formClass_.fields.size(); ++i) {
        if (name == formClass_.fields[i].name && formClass_.fields[i].bind(root_, component))
            fieldsBound_[i] = true;
    }
}

int TReader::ReadInteger()
{
    int value = 0;
    const char* const end = value_.data() + value_.size();
    const auto [stop, error] = std::from_chars(value_.data(), end, value);
    if (error != std::errc() || stop != end) Error("整数のはずです");
    return value;
}

std::string TReader::ReadString()
{
    std::string utf8;
    std::string_view rest = value_;
    if (rest.empty() || rest.front() != '\'') Error("引用符で囲んだ文字列のはずです");
    rest.remove_prefix(1);
    for (;;) {
        const std::size_t quote = rest.find('\'');
        if (quote == std::string_view::npos) Error("文字列が閉じていません");
        utf8 += rest.substr(0, quote);
        rest.remove_prefix(quote + 1);
        // A doubled quote stands for one quote inside the text.
        if (rest.empty() || rest.front() != '\'') break;
        utf8 += '\'';
        rest.remove_prefix(1);
    }
    if (!rest.empty()) Error("文字列の後に余分な文字があります");
    std::optional<std::string> text = FromUtf8(utf8);
    if (!text) Error("文字列がコード ページ 932 の文字で書けません");
    return *text;
}

std::string TReader::ReadIdent()
{
    std::string_view rest = value_;
    std::string name = TakeName(rest);
    if (name.empty() || !rest.empty()) Error("名前のはずです");
    return name;
}

TColor TReader::ReadColor()
{
    const std::string name = ReadIdent();
    for (const TNamedColor& named : kColors) {
        if (named.name == name) return named.color;
    }
    Error("色 " + name + " はありません");
}

BYTE TReader::ReadCharset()
{
    const std::string name = ReadIdent();
    if (name != "SHIFTJIS_CHARSET") Error("文字セット " + name + " はありません");
    return SHIFTJIS_CHARSET;
}

TNotifyEvent TReader::ReadMethod()
{
    const std::string name = ReadIdent();
    for (const TPublishedMethod& method : formClass_.methods) {
        if (name != method.name || property_ != method.event) continue;
        TForm& form = root_;
        const auto call = method.call;
        return [&form, call](TObject* sender) { call(form, sender); };
    }
    Error("ハンドラ " + name + " はありません");
}

void TReader::ReadEmptySet()
{
    if (value_ != "[]") Error("[] のはずです");
}

void TReader::Error(const std::string& fault) const
{
    throw EReadError("フォーム記述 " + resourceName_ + " の " + std::to_string(lineNumber_) +
                     " 行目: " + fault);
}
