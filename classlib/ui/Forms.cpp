#include "Forms.h"

#include <algorithm>

#include "Text.h"

namespace {

const wchar_t kFormClass[] = L"TForm";

// The window class of every form; 0 until it is registered.
ATOM formClass = 0;

}  // namespace

TForm::TForm(TComponent* owner) : TControl(owner, nullptr)
{
    font_.SetOnChange([this] {
        for (TControl* control : controls_) control->ParentFontChanged();
    });
}

TForm::~TForm()
{
    // The controls' windows go before the form's, which would take them along.
    DestroyComponents();
}

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (handle_) SetWindowTextW(handle_.get(), ToWide(caption_).c_str());
}

void TForm::SetColor(TColor color)
{
    color_ = color;
    background_.reset();
    if (handle_) InvalidateRect(handle_.get(), nullptr, TRUE);
}

void TForm::DoCreate()
{
    RunHandler(OnCreate);
}

void TForm::Show(int showCommand)
{
    const HWND window = Handle();
    if (!IsWindowVisible(window)) RunHandler(OnShow);
    ShowWindow(window, showCommand);
}

void TForm::Close()
{
    if (closeAction_) {
        closeAction_();
    } else if (handle_) {
        ShowWindow(handle_.get(), SW_HIDE);
    }
}

bool TForm::IsFormWindow(HWND window)
{
    return formClass != 0 && GetClassLongPtrW(window, GCW_ATOM) == formClass;
}

void TForm::RunHandler(const TNotifyEvent& handler)
{
    if (!handler) return;
    try {
        handler(this);
    } catch (...) {
        HandleEscapedException(this);
    }
}

void TForm::CreateHandle()
{
    handle_.reset(CreateWindowHandle(nullptr));
    if (!handle_) RaiseOutOfResources();
    for (TControl* control : controls_) control->Handle();
    // Tab follows the order of the windows from the top: the controls that have a
    // tab order go to the bottom, one after the other in that order.
    std::vector<TControl*> ordered;
    for (TControl* control : controls_) {
        if (control->TabOrder() >= 0) ordered.push_back(control);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* control : ordered) {
        SetWindowPos(control->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    UpdateScrollBars(handle_.get());
}

HWND TForm::CreateWindowHandle(HWND)
{
    RegisteredWindowClass(formClass, kFormClass, &TForm::WindowProc);
    return CreateWindowExW(0, kFormClass, ToWide(caption_).c_str(), WS_OVERLAPPEDWINDOW, left_, top_, width_,
                           height_, nullptr, nullptr, GetModuleHandleW(nullptr), this);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // No C++ exception may unwind through the system's code that called us.
    try {
        return form->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        HandleEscapedException(form);
        return 0;
    }
}

LRESULT TForm::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_ERASEBKGND:
            return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
        case WM_SIZE:
            OnSize(window, UINT(wParam));
            return 0;
        case WM_HSCROLL:
            OnScroll(window, SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_VSCROLL:
            OnScroll(window, SB_VERT, LOWORD(wParam));
            return 0;
        case WM_ACTIVATE:
            OnActivate(window, LOWORD(wParam), HIWORD(wParam) != 0);
            return 0;
        case WM_NEXTDLGCTL:
            OnNextDialogControl(window, wParam, lParam);
            return 0;
        case DM_GETDEFID:
            return OnGetDefaultId(window);
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(window);
            break;  // the default handling sends WM_SIZE and WM_MOVE
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TForm::OnCommand(HWND control, WORD notification)
{
    if (control == nullptr) return;
    for (TControl* each : controls_) {
        if (each->HandleAllocated() && each->Handle() == control) {
            each->Command(notification);
            return;
        }
    }
}

bool TForm::OnEraseBackground(HWND window, HDC dc)
{
    // A system colour's brush is the system's own, and follows a change of the colour.
    HBRUSH brush = nullptr;
    if (color_ & clSystemColor) {
        brush = GetSysColorBrush(int(color_ & 0xFF));
    } else {
        if (!background_) background_.reset(CreateSolidBrush(ColorToRGB(color_)));
        brush = background_.get();
    }
    if (brush == nullptr) return false;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    return true;
}

void TForm::OnSize(HWND window, UINT state)
{
    if (state == SIZE_MINIMIZED) return;
    UpdateScrollBars(window);
}

void TForm::OnActivate(HWND window, WORD state, bool minimized)
{
    if (state == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) focused_ = focus;
        return;
    }
    if (minimized) return;
    HWND target = focused_;
    if (target == nullptr || !IsChild(window, target) || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(window, nullptr, FALSE);
    }
    SetFocus(target != nullptr ? target : window);
}

void TForm::OnNextDialogControl(HWND window, WPARAM wParam, LPARAM lParam)
{
    // Sent by IsDialogMessage for Tab and Shift+Tab (wParam non-zero: backwards),
    // or with a window to focus when LOWORD(lParam) is set.
    HWND target = nullptr;
    if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
    } else {
        const HWND focus = GetFocus();
        target = GetNextDlgTabItem(window, IsChild(window, focus) ? focus : nullptr, wParam != 0);
    }
    if (target != nullptr) SetFocus(target);
}

LRESULT TForm::OnGetDefaultId(HWND window)
{
    // IsDialogMessage asks which button Enter clicks: the focused button, as on a
    // dialog whose focused push button is its default one.
    const HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(window, focus)) return 0;
    const LRESULT code = SendMessageW(focus, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return 0;
    return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
}

void TForm::OnWindowPosChanged(HWND window)
{
    // The bounds follow the window when the user moves or sizes it.
    if (IsIconic(window)) return;
    RECT bounds;
    GetWindowRect(window, &bounds);
    left_ = bounds.left;
    top_ = bounds.top;
    width_ = bounds.right - bounds.left;
    height_ = bounds.bottom - bounds.top;
}

int TForm::InsertControl(TControl& control)
{
    controls_.push_back(&control);
    return nextControlId_++;
}

void TForm::RemoveControl(TControl& control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void TForm::FocusNext(TControl& control)
{
    const HWND window = Handle();
    const HWND from = control.Handle();
    const HWND next = GetNextDlgTabItem(window, from, FALSE);
    SetFocus(next != nullptr && next != from ? next : window);
}
