// Forms: top-level windows built from their window descriptions.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Controls.h"
#include "FormLoader.h"
#include "Graphics.h"

// A top-level window built from its window description. The window has a
// sizeable frame, a system menu, minimise and maximise boxes, and scroll bars
// when it is made smaller than its controls; the controls keep their place when
// it is resized. The keyboard focus starts on the first control in tab order,
// Tab moves it on, and Enter or Space clicks the focused button.
class TForm : public TControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }

    // Run at the end of construction (see InitForm), and when the window is about
    // to be shown (see Show).
    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;

    // Shows the window, as ShowWindow does with showCommand. OnShow runs first,
    // while the window is still hidden, and an exception from it is shown by the
    // application, the window then being shown all the same. A hidden window
    // asked to show minimised stays hidden: the application stands minimised on
    // the taskbar in its place, and the window is first shown, OnShow again
    // running while it is hidden, when the player restores the application.
    void Show(int showCommand = SW_SHOWNORMAL);

    // Closes the window. Closing the application's main form ends the
    // application, the window staying on the screen until the application has
    // ended; any other form is hidden. The close box, the system menu and Alt+F4
    // come here too.
    void Close();

protected:
    // For the constructor of a form class: reads the class's window description
    // (see FormLoader.h), then runs OnCreate. An exception from OnCreate is shown
    // by the application and construction goes on; one from reading the
    // description goes to the caller.
    void InitForm(const TFormClass& formClass);

    void CreateHandle() override;
    HWND CreateWindowHandle(HWND parentWindow, int id) override;
    void ReadProperty(TReader& reader, const std::string& name) override;

private:
    // The window class of every form, registered when first asked for; 0 when it cannot be.
    static ATOM WindowClass();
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
    // is shown by the application.
    void RunHandler(const TNotifyEvent& handler);

    // For the controls on the form.
    void AddControl(TControl* control);
    void RemoveControl(TControl* control);
    void CreateControlWindow(TControl& control);
    void FocusNextControl(HWND control);
    POINT ScrollPosition() const { return scroll_; }

    void UpdateScrollBars(HWND window);
    void ScrollTo(HWND window, int x, int y);

    std::string caption_;
    TColor color_ = clBtnFace;  // the client area's background
    TFont font_;
    std::vector<TControl*> controls_;
    int nextControlId_ = 100;  // clear of IDOK and IDCANCEL, which dialog keys send
    POINT scroll_{0, 0};
    bool updatingScrollBars_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the window was last left

    friend class TControl;
    friend class TApplication;
};
