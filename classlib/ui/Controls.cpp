/*
 * Puts components into an ownership tree: an owner deletes what it owns and is notified when one
 * of them goes, and two components that asked for free notification are told of each other's
 * destruction. Controls ask their parent for a child identifier and for their place. Each control
 * creates its window only when the window is first needed, and every setter stores its value first
 * and applies it to the window only if the window exists. A button passes clicks to OnClick. An
 * image copies its canvas to the screen when painted. Exceptions caught in a window procedure go
 * to the one handler that SetEscapedExceptionHandler installed.
 */
#include "Controls.h"

#include <algorithm>

#include "Text.h"

namespace {

const wchar_t kImageClass[] = L"TImage";

// While this is null, HandleEscapedException drops the exception without a word.
TEscapedExceptionHandler escapedExceptionHandler = nullptr;

void Erase(std::vector<TComponent*>& components, TComponent* component)
{
    // Removes every copy of the pointer, not just the first one.
    components.erase(std::remove(components.begin(), components.end(), component), components.end());
}

// BeginPaint and the EndPaint that must follow it.
class TPaint {
public:
    // paint_ is declared before dc_, so it is already zeroed when BeginPaint fills it. Reordering
    // the members would break that.
    explicit TPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    TPaint(const TPaint&) = delete;
    TPaint& operator=(const TPaint&) = delete;
    ~TPaint() { EndPaint(window_, &paint_); }

    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

}  // namespace

ATOM RegisteredWindowClass(ATOM& atom, const wchar_t* name, WNDPROC procedure)
{
    // The caller's atom holds the registration, so each class is registered once. When
    // registration fails the atom stays 0 and the next call tries again.
    if (atom != 0) return atom;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = name;
    atom = RegisterClassExW(&windowClass);
    if (atom == 0) RaiseOutOfResources();
    return atom;
}

void SetEscapedExceptionHandler(TEscapedExceptionHandler handler)
{
    escapedExceptionHandler = handler;
}

void HandleEscapedException(TObject* sender) noexcept
{
    if (escapedExceptionHandler != nullptr) escapedExceptionHandler(sender);
}

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    // Once it is on the owner's list, the owner's DestroyComponents will delete this component.
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    // Both sides of each link are removed before Notification runs, so the other component never
    // tries to notify this one back.
    while (!freeNotifies_.empty()) {
        TComponent* const other = freeNotifies_.back();
        freeNotifies_.pop_back();
        Erase(other->freeNotifies_, this);
        other->Notification(this);
    }
    // Leaving the owner's list here is what lets the owner's DestroyComponents loop come to an
    // end.
    if (owner_ != nullptr) {
        Erase(owner_->components_, this);
        owner_->Notification(this);
    }
}

void TComponent::DestroyComponents()
{
    // Each one leaves the list as it goes.
    while (!components_.empty()) delete components_.back();
}

void TComponent::FreeNotification(TComponent* component)
{
    // Null, self and a component already linked are ignored, so each link is stored once on each
    // side.
    if (component == nullptr || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) != freeNotifies_.end()) return;
    freeNotifies_.push_back(component);
    try {
        component->freeNotifies_.push_back(this);
    } catch (...) {
        // This undoes the first push when the second one fails, so a link never exists on one side
        // only.
        freeNotifies_.pop_back();
        throw;
    }
}

void TComponent::Notification(TComponent*) {}

TControl::TControl(TComponent* owner, TControlParent* parent) : TComponent(owner), parent_(parent)
{
    // The identifier the parent gives becomes the child window's identifier in CreateWindowHandle.
    if (parent_ != nullptr) id_ = parent_->InsertControl(*this);
}

TControl::~TControl()
{
    if (parent_ != nullptr) parent_->RemoveControl(*this);
    // Messages that destroying the window sends no longer reach this half-destroyed object.
    if (handle_) SetWindowLongPtrW(handle_.get(), GWLP_USERDATA, 0);
}

void TControl::SetLeft(int left)
{
    left_ = left;
    UpdateBounds();
}

void TControl::SetTop(int top)
{
    top_ = top;
    UpdateBounds();
}

void TControl::SetWidth(int width)
{
    width_ = width;
    UpdateBounds();
}

void TControl::SetHeight(int height)
{
    height_ = height;
    UpdateBounds();
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Without a window the value is only stored; CreateWindowHandle turns it into WS_DISABLED
    // later.
    if (!handle_) return;
    // A disabled window that keeps the focus would swallow the keyboard.
    if (!enabled && parent_ != nullptr && GetFocus() == handle_.get()) parent_->FocusNext(*this);
    EnableWindow(handle_.get(), enabled);
}

HWND TControl::Handle()
{
    if (!handle_) CreateHandle();
    return handle_.get();
}

void TControl::CreateHandle()
{
    // The parent's window comes with the windows of every control on it; a
    // control put on the parent afterwards gets its own now.
    const HWND parentWindow = parent_->ParentHandle();
    // Asking the parent for its window may already have created this control's window, so the
    // check comes after that call. Note that parent_ must not be null here.
    if (handle_) return;
    handle_.reset(CreateWindowHandle(parentWindow));
    if (!handle_) RaiseOutOfResources();
    ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!handle_ || parent_ == nullptr) return;
    SendMessageW(handle_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(parent_->Font().Handle()), TRUE);
}

POINT TControl::WindowPosition() const
{
    // With left 100 and a parent scrolled 30 to the right, the window goes to x 70.
    POINT position{left_, top_};
    if (parent_ != nullptr) {
        const POINT scrolled = parent_->ScrollOffset();
        position.x -= scrolled.x;
        position.y -= scrolled.y;
    }
    return position;
}

void TControl::UpdateBounds()
{
    if (!handle_) return;
    const POINT position = WindowPosition();
    SetWindowPos(handle_.get(), nullptr, position.x, position.y, width_, height_,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::Command(WORD) {}

TButton::TButton(TComponent* owner, TControlParent* parent) : TControl(owner, parent) {}

void TButton::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (handle_) SetWindowTextW(handle_.get(), ToWide(caption_).c_str());
}

HWND TButton::CreateWindowHandle(HWND parentWindow)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (enabled_ ? 0 : WS_DISABLED);
    const POINT position = WindowPosition();
    return CreateWindowExW(0, L"BUTTON", ToWide(caption_).c_str(), style, position.x, position.y, width_,
                           height_, parentWindow, reinterpret_cast<HMENU>(INT_PTR(id_)),
                           GetModuleHandleW(nullptr), nullptr);
}

void TButton::Command(WORD notification)
{
    // Every other notification is ignored, and a click is dropped too while OnClick is empty.
    if (notification == BN_CLICKED && OnClick) OnClick(this);
}

TImage::TImage(TComponent* owner, TControlParent* parent) : TControl(owner, parent) {}

TCanvas& TImage::Canvas()
{
    if (!canvas_) {
        // The canvas takes the control's size at its first use and keeps it. Its callback
        // invalidates without erasing, and only once the window exists.
        canvas_ = std::make_unique<TCanvas>(width_, height_, [this] {
            if (handle_) InvalidateRect(handle_.get(), nullptr, FALSE);
        });
    }
    return *canvas_;
}

HWND TImage::CreateWindowHandle(HWND parentWindow)
{
    // One function-static atom registers a single class that every image shares.
    static ATOM atom = 0;
    RegisteredWindowClass(atom, kImageClass, &TImage::WindowProc);
    const POINT position = WindowPosition();
    return CreateWindowExW(0, kImageClass, L"", WS_CHILD | WS_VISIBLE | (enabled_ ? 0 : WS_DISABLED),
                           position.x, position.y, width_, height_, parentWindow,
                           reinterpret_cast<HMENU>(INT_PTR(id_)), GetModuleHandleW(nullptr), this);
}

LRESULT CALLBACK TImage::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object pointer passed to CreateWindowExW is saved here. Messages that arrive before this
    // one find no object and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* image = reinterpret_cast<TImage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (image == nullptr || message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    // No C++ exception may unwind through the system's code that called us.
    try {
        image->OnPaint(window);
    } catch (...) {
        HandleEscapedException(image);
    }
    // When an exception escapes, TPaint's destructor has already called EndPaint during unwinding,
    // so the region is validated all the same.
    return 0;
}

void TImage::OnPaint(HWND window)
{
    const TPaint paint(window);
    // When there is no canvas, BeginPaint and EndPaint still validate the region, so WM_PAINT is
    // not sent again and again.
    if (canvas_) {
        // Only the canvas's own width and height are copied, one to one, from the top-left corner.
        BitBlt(paint.Dc(), 0, 0, canvas_->Width(), canvas_->Height(), canvas_->Handle(), 0, 0, SRCCOPY);
    }
}
