// Components and the controls that sit in a window: the base of everything a
// window description creates, the push button and the picture. A control knows
// the window it sits on only as a TControlParent.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "Handle.h"

// A window; destroying it destroys its child windows too.
using UniqueWindow = UniqueHandle<HWND, &::DestroyWindow>;

// The window class of the program's module of that name, with its window
// procedure, the program's icon MAINICON (what the title bar and the taskbar show)
// and the arrow cursor: registered at the first call, its atom kept in atom.
// Raises EOutOfResources with the registration's own error when the system
// refuses it; a later call tries again.
ATOM RegisteredWindowClass(ATOM& atom, const wchar_t* name, WNDPROC procedure);

class TObject {
public:
    virtual ~TObject() = default;
};

// What an event runs: a handler, given the object that the event happened to.
using TNotifyEvent = std::function<void(TObject* sender)>;

// No C++ exception may unwind through the system's code that called a window
// procedure, nor out of an event handler that the class library runs for a
// window: each is caught there and handed to HandleEscapedException. The
// application sets the handler that shows it (see TApplication); without one the
// exception is dropped.
using TEscapedExceptionHandler = void (*)(TObject* sender) noexcept;
void SetEscapedExceptionHandler(TEscapedExceptionHandler handler);
// Call it from a catch block.
void HandleEscapedException(TObject* sender) noexcept;

// An object that may own others. The owner deletes what it owns when it goes; a
// component deleted earlier leaves its owner's list by itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Asks that component be told (see Notification) when this one goes, and this
    // one when component goes first.
    void FreeNotification(TComponent* component);

protected:
    // Deletes the owned components, the last one first. An owner whose own parts
    // must outlive them (a form's window, the application's forms) calls it first
    // thing in its destructor.
    void DestroyComponents();

    // Told that component is going: one that this one owns, or one that it asked
    // to be told about with FreeNotification. The component is being destroyed:
    // only its address may be compared.
    virtual void Notification(TComponent* component);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;  // each one is told when the other goes
};

class TControl;

// The window that controls sit on (a form), as its controls see it. A control
// puts itself on its parent when it is made and takes itself off when it goes.
class TControlParent {
public:
    // Puts control on the parent; returns the identifier that the control's window
    // takes among the parent's child windows.
    virtual int InsertControl(TControl& control) = 0;
    virtual void RemoveControl(TControl& control) = 0;
    // The parent's window, made when first asked for, with the windows of every
    // control on it.
    virtual HWND ParentHandle() = 0;
    // The font its controls write with.
    virtual TFont& Font() = 0;
    // Moves the keyboard focus on from control, which is about to refuse it: to
    // the next control in tab order, or to the parent.
    virtual void FocusNext(TControl& control) = 0;
    // How far the controls' windows are moved by scrolling: a control at (x, y)
    // has its window at (x, y) minus this.
    virtual POINT ScrollOffset() const = 0;

protected:
    ~TControlParent() = default;
};

// Something with a window: a form, or a control on a form. Its bounds and state
// may be set before the window exists; they are recorded and the window is made
// with them when it is first needed. No control is scaled for the display's
// pixel density.
class TControl : public TComponent {
public:
    // A control is put on parent; a form has none.
    TControl(TComponent* owner, TControlParent* parent);
    ~TControl() override;

    // A form's outer window in screen pixels, frame included; a control's place
    // in its parent's client area.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    // A control being disabled while it has the keyboard focus passes the focus
    // on to the next control in tab order, or to its parent.
    void SetEnabled(bool enabled);

    // Where Tab puts the control among its parent's controls; -1 for none.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }

    // The control's window, made (with its parent's, for a control) when first asked for.
    HWND Handle();
    bool HandleAllocated() const { return bool(handle_); }

    // Puts the window at the recorded bounds, moved by how far the parent is scrolled.
    void UpdateBounds();
    // The parent's font has changed: the window writes with the new one.
    void ParentFontChanged();
    // A WM_COMMAND notification that the control's window sent to its parent,
    // which hands it on.
    virtual void Command(WORD notification);

protected:
    // Makes the window: a control's comes with its parent's.
    virtual void CreateHandle();
    // Makes a control's window at its bounds, a child of parentWindow.
    virtual HWND CreateWindowHandle(HWND parentWindow) = 0;

    // Where the window goes: a control's place moved by how far its parent is scrolled.
    POINT WindowPosition() const;

    UniqueWindow handle_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool enabled_ = true;
    // The window's identifier among its parent's child windows.
    int id_ = 0;

private:
    // The window the control sits on; none for a form.
    TControlParent* parent_;
    int tabOrder_ = -1;
};

// A push button that runs OnClick when clicked, by the mouse, by Space, or by
// Enter while it has the focus. It writes with its parent's font.
class TButton : public TControl {
public:
    TButton(TComponent* owner, TControlParent* parent);

    void SetCaption(const std::string& caption);

    TNotifyEvent OnClick;

    void Command(WORD notification) override;

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;

private:
    std::string caption_;
};

// A picture on a form, drawn at the control's top-left corner, unscaled, every
// time its area is repainted. The picture is made when its canvas is first asked
// for; until then the control shows nothing of its own.
class TImage : public TControl {
public:
    TImage(TComponent* owner, TControlParent* parent);

    // The picture's canvas. The first call makes the picture: a white bitmap of
    // the control's size. What is drawn on it shows at the next repaint.
    TCanvas& Canvas();

protected:
    HWND CreateWindowHandle(HWND parentWindow) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint(HWND window);

    std::unique_ptr<TCanvas> canvas_;
};
