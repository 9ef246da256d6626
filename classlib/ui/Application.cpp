#include "Application.h"

#include <exception>

#include "Text.h"

namespace {

const wchar_t kApplicationClass[] = L"TApplication";

// Disables the thread's visible, enabled top-level windows but one, and enables
// them again when it goes.
class TDisabledWindows {
public:
    explicit TDisabledWindows(HWND spared) : spared_(spared)
    {
        EnumThreadWindows(GetCurrentThreadId(), &TDisabledWindows::Disable, reinterpret_cast<LPARAM>(this));
    }
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;
    ~TDisabledWindows()
    {
        for (const HWND window : windows_) EnableWindow(window, TRUE);
    }

private:
    static BOOL CALLBACK Disable(HWND window, LPARAM self)
    {
        auto* disabled = reinterpret_cast<TDisabledWindows*>(self);
        if (window == disabled->spared_ || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
        // Only a window on the list is disabled, so that each one is enabled again.
        try {
            disabled->windows_.push_back(window);
        } catch (...) {
            return FALSE;
        }
        EnableWindow(window, FALSE);
        return TRUE;
    }

    HWND spared_;
    std::vector<HWND> windows_;
};

// The program's new-handler: an allocation that the heap cannot satisfy raises
// EOutOfMemory. Whoever must tell its own shortage apart asks with nothrow new,
// which turns this into a null pointer.
[[noreturn]] void RaiseOutOfMemory()
{
    throw EOutOfMemory();
}

// The program's own handler of an exception that escaped a window procedure.
void ShowEscapedException(TObject* sender) noexcept
{
    Application->HandleException(sender);
}

// The show commands that leave a window minimised.
bool Minimises(int showCommand)
{
    return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE ||
           showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_FORCEMINIMIZE;
}

// The window class of the hidden window; 0 until it is registered.
ATOM applicationClass = 0;

// How the main form is first shown. Of what the process's start may ask, only
// maximised and minimised (SW_SHOWMINNOACTIVE, as `start /min` and a shortcut set
// to "minimised" ask) change it; any other command, SW_HIDE among them, shows the
// form normally: a form never shown would leave the player nothing to use or close.
int FirstShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        if (startup.wShowWindow == SW_SHOWMAXIMIZED || startup.wShowWindow == SW_SHOWMINNOACTIVE)
            return startup.wShowWindow;
    }
    return SW_SHOWNORMAL;
}

TApplication theApplication;

}  // namespace

TApplication* Application = &theApplication;

TApplication::TApplication() : TComponent(nullptr)
{
    std::set_new_handler(&RaiseOutOfMemory);
    SetEscapedExceptionHandler(&ShowEscapedException);
}

TApplication::~TApplication()
{
    // The forms go while the hidden window, their message boxes' owner, is still there.
    DestroyComponents();
    // Messages that destroying the window sends no longer reach this half-destroyed object.
    if (handle_) SetWindowLongPtrW(handle_.get(), GWLP_USERDATA, 0);
}

void TApplication::Initialize()
{
    Handle();
}

void TApplication::FormCreated(TForm* form)
{
    if (mainForm_ != nullptr) return;
    mainForm_ = form;
    form->SetCloseAction([this] { Terminate(); });
    form->Handle();
}

void TApplication::DestroyForms()
{
    DestroyComponents();
}

void TApplication::Notification(TComponent* component)
{
    if (component == mainForm_) mainForm_ = nullptr;
    if (component == shownOnRestore_) shownOnRestore_ = nullptr;
}

void TApplication::Run()
{
    if (mainForm_ != nullptr) ShowForm(*mainForm_, FirstShowCommand());
    while (!terminated_) {
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            terminated_ = true;
        } else {
            Dispatch(message);
        }
    }
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
        } else {
            Dispatch(message);
        }
    }
}

void TApplication::Dispatch(MSG& message)
{
    // The keys that move between and press the controls of a form: Tab, Enter,
    // Space, the arrows.
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && TForm::IsFormWindow(root) && IsDialogMessageW(root, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TApplication::Terminate()
{
    PostQuitMessage(0);
}

void TApplication::ShowForm(TForm& form, int showCommand)
{
    if (!Minimises(showCommand) || IsWindowVisible(form.Handle())) {
        form.Show(showCommand);
        return;
    }
    form.FreeNotification(this);
    shownOnRestore_ = &form;
    ShowWindow(Handle(), showCommand);
}

void TApplication::Restore()
{
    TForm* const form = shownOnRestore_;
    shownOnRestore_ = nullptr;
    ShowWindow(Handle(), SW_HIDE);
    if (form != nullptr) form->Show(SW_SHOWNORMAL);
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* application = reinterpret_cast<TApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (application == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // No C++ exception may unwind through the system's code that called us.
    try {
        return application->HandleMessage(window, message, wParam, lParam);
    } catch (...) {
        application->HandleException(application);
        return 0;
    }
}

LRESULT TApplication::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_QUERYOPEN:
            // The player restores the application (from the taskbar, say): once
            // this window is restored, the form it stood for is shown in its place.
            if (shownOnRestore_ != nullptr) PostMessageW(window, kRestoreMessage, 0, 0);
            return TRUE;
        case kRestoreMessage:
            Restore();
            return 0;
        case WM_CLOSE:
            // Closing the minimised application closes its main form; this
            // window, the owner of every box, stays.
            if (mainForm_ != nullptr) mainForm_->Close();
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags)
{
    const std::wstring wideText = ToWide(text);
    const std::wstring wideCaption = ToWide(caption);
    const HWND owner = Handle();
    const HWND active = GetActiveWindow();
    const HWND focus = GetFocus();
    int result = 0;
    {
        const TDisabledWindows disabled(owner);
        result = MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), flags);
    }
    if (active != nullptr && IsWindow(active)) SetActiveWindow(active);
    if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
    return result;
}

HWND TApplication::Handle()
{
    if (!handle_) {
        // Its icon is what the taskbar shows while the application stands minimised.
        RegisteredWindowClass(applicationClass, kApplicationClass, &TApplication::WindowProc);
        handle_.reset(CreateWindowExW(0, kApplicationClass, ToWide(Title()).c_str(), WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), this));
        if (!handle_) RaiseOutOfResources();
    }
    return handle_.get();
}

void TApplication::HandleException(TObject*) noexcept
{
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        try {
            std::rethrow_exception(current);
        } catch (const Exception& exception) {
            ShowException(exception);
        } catch (...) {
            ShowException(EExternalException(ExternalExceptionMessage()));
        }
    } catch (...) {
        // Not even the box could be shown; the loop goes on all the same.
    }
}

void TApplication::ShowException(const Exception& exception)
{
    MessageBox(ExceptionBoxText(exception.Message()), Title(), MB_OK | MB_ICONERROR);
}

std::string TApplication::Title() const
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return TitleFromFileName(FromWide(path));
}
