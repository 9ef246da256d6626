// Window descriptions: the text, kept as an RT_RCDATA resource named after the form
// class in capitals, that says which components a form has, their properties and
// which handlers their events run. For example:
//
//   object Form1: TForm1
//     Caption = 'アップデーター'
//     OnShow = FormShow
//     object Button1: TButton
//       Left = 8
//       Caption = 'アップデート開始'
//       OnClick = Button1Click
//     end
//   end
//
// One item to a line, indented at will. The form's own object holds its
// components, which hold only properties. A value is an integer, a text in
// single quotes (UTF-8, a quote doubled inside it), a name, or the empty set "[]".
// Texts become code page 932 text as they are read. The description alone says
// which handler each event runs; the form class publishes its components' fields
// and its handlers by name. The reader alone knows the format: which properties
// each class of component has, and which of its setters each one goes to.
#pragma once

#include <type_traits>
#include <vector>

#include "Forms.h"

// A member of a form class that the description fills: the component of the same
// name is stored in it when its class fits.
struct TPublishedField {
    const char* name;
    bool (*bind)(TForm& form, TComponent* component);
};

// A handler of a form class that the description may name, and the event it is
// written for ("OnClick", "OnShow"): any component's event of that name, and no
// other, may run it.
struct TPublishedMethod {
    const char* name;
    const char* event;
    void (*call)(TForm& form, TObject* sender);
};

// What a form class tells the reader: its name, which also names its description,
// its published members and handlers.
struct TFormClass {
    const char* name;
    std::vector<TPublishedField> fields;
    std::vector<TPublishedMethod> methods;
};

template <typename T>
struct TMemberPointer;
template <typename Class, typename Member>
struct TMemberPointer<Member Class::*> {
    using ClassType = Class;
    using MemberType = Member;
};

// The entry for a member pointer to a component, such as &TForm1::Image1.
template <auto Field>
TPublishedField PublishedField(const char* name)
{
    using Traits = TMemberPointer<decltype(Field)>;
    using Component = std::remove_pointer_t<typename Traits::MemberType>;
    return {name, [](TForm& form, TComponent* component) {
                auto* typed = dynamic_cast<Component*>(component);
                if (typed == nullptr) return false;
                static_cast<typename Traits::ClassType&>(form).*Field = typed;
                return true;
            }};
}

// The entry for a handler, such as &TForm1::Button1Click, named "Button1Click"
// and written for "OnClick".
template <auto Method>
TPublishedMethod PublishedMethod(const char* name, const char* event)
{
    using Form = typename TMemberPointer<decltype(Method)>::ClassType;
    return {name, event, [](TForm& form, TObject* sender) { (static_cast<Form&>(form).*Method)(sender); }};
}

// For the constructor of a form class: reads the class's description into the
// form, then runs its OnCreate (see TForm::DoCreate). Reading creates the
// components, sets their properties and the form's own, fills the published
// fields and binds the events. Raises EResNotFound "<NAME> リソースが見つかりません"
// when there is no description, and EReadError naming the description, the line
// and the fault when it cannot be read, or when a published field is left without
// its component of the field's class; OnCreate then does not run.
void InitForm(TForm& form, const TFormClass& formClass);
