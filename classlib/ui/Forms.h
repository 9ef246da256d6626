// Forms: top-level windows that controls sit on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Graphics.h"

// A top-level window and the controls on it. The window has a sizeable frame, a
// system menu, minimise and maximise boxes, and scroll bars when it is made
// smaller than its controls; the controls keep their place when it is resized.
// The keyboard focus starts on the first control in tab order, Tab moves it on,
// and Enter or Space clicks the focused button. A form class reads its layout
// from its window description (see FormLoader.h).
class TForm : public TControl, public TControlParent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The client area's background.
    void SetColor(TColor color);
    // The font the controls write with.
    TFont& Font() override { return font_; }

    // Run by DoCreate, and when the window is about to be shown (see Show).
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;

    // Runs OnCreate, if set; an exception from it is handed to
    // HandleEscapedException, and the caller goes on.
    void DoCreate();

    // Shows the window, as ShowWindow does with showCommand. OnShow runs first,
    // while the window is still hidden, and an exception from it is handed to
    // HandleEscapedException, the window then being shown all the same.
    void Show(int showCommand = SW_SHOWNORMAL);

    // Closes the window: runs the close action when one is set (the application
    // sets its main form's, which ends the application, the window staying on the
    // screen until it has ended), and hides the window otherwise. The close box,
    // the system menu and Alt+F4 come here too.
    void Close();
    void SetCloseAction(std::function<void()> action) { closeAction_ = std::move(action); }

    // Whether window is a form's: the keys that move between and press the
    // controls of a form (Tab, Enter, Space, the arrows) are its to handle.
    static bool IsFormWindow(HWND window);

protected:
    void CreateHandle() override;
    HWND CreateWindowHandle(HWND parentWindow) override;

private:
    // For the controls on the form.
    int InsertControl(TControl& control) override;
    void RemoveControl(TControl& control) override;
    HWND ParentHandle() override { return Handle(); }
    void FocusNext(TControl& control) override;
    POINT ScrollOffset() const override { return scroll_; }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(HWND control, WORD notification);
    bool OnEraseBackground(HWND window, HDC dc);
    void OnSize(HWND window, UINT state);
    void OnScroll(HWND window, int bar, WORD request);
    void OnActivate(HWND window, WORD state, bool minimized);
    void OnNextDialogControl(HWND window, WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDefaultId(HWND window);
    void OnWindowPosChanged(HWND window);

    // Runs an OnCreate or OnShow handler, if there is one; an exception from it
    // is handed to HandleEscapedException.
    void RunHandler(const TNotifyEvent& handler);

    void UpdateScrollBars(HWND window);
    void ScrollTo(HWND window, int x, int y);

    std::string caption_;
    TColor color_ = clBtnFace;
    // The brush of a colour of its own; a system colour's is the system's.
    UniqueBrush background_;
    TFont font_;
    std::function<void()> closeAction_;
    std::vector<TControl*> controls_;
    int nextControlId_ = 100;  // clear of IDOK and IDCANCEL, which dialog keys send
    POINT scroll_{0, 0};
    bool updatingScrollBars_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the window was last left
};
