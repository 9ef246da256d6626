// The application object: the message loop, the message boxes, and how an
// exception is shown.
#pragma once

#include <windows.h>
// The application's MessageBox below takes our text; the ANSI/wide macro of the
// same name would rename it.
#undef MessageBox

#include <new>
#include <string>

#include "ExceptionDisplay.h"
#include "Forms.h"
#include "SysUtils.h"

// The application: its forms, its hidden main window (the owner of its message
// boxes) and its message loop. The forms it creates are its own, and go when it
// goes or when DestroyForms is called; the first one is the main form, and closing
// it ends the loop. From its construction on, memory that runs out raises
// EOutOfMemory, and an exception that escapes a window procedure or a form's
// handler is shown by the application that Application points to (see
// HandleException).
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Makes the hidden window.
    void Initialize();

    // Creates a form of class T, owned by the application. reference is set
    // before T's constructor runs, so that the form's creation handler can
    // already use it, and is reset when the constructor raises. The first form
    // created becomes the main form and gets its window at once.
    template <typename T>
    void CreateForm(T*& reference);
    // Destroys the forms the application created, the main form among them.
    void DestroyForms();

    // Shows the main form, maximised or minimised where the process's start
    // asked for that and normally otherwise, hidden never (see ShowForm); then
    // handles messages until the application is terminated.
    void Run();
    // Handles every message waiting, paint requests included, and returns as soon
    // as there is none, without waiting. A quit request found there only marks
    // the application terminated.
    void ProcessMessages();
    // Ends the message loop: posts a quit request.
    void Terminate();
    bool Terminated() const { return terminated_; }

    TForm* MainForm() const { return mainForm_; }

    // Shows form as TForm::Show does. A hidden form asked to show minimised stays
    // hidden: the application stands minimised on the taskbar in its place, and
    // the form is first shown, its OnShow running while it is hidden, when the
    // player restores the application. Closing the application meanwhile closes
    // the main form.
    void ShowForm(TForm& form, int showCommand);

    // Shows a system message box owned by the hidden window. The application's
    // other windows are disabled while it is up; afterwards the window that was
    // active and the keyboard focus are given back.
    int MessageBox(const std::string& text, const std::string& caption, UINT flags);

    // Shows the exception being handled: call it from a catch block. An
    // Exception is shown by ShowException; anything else as EExternalException
    // "外部例外 E06D7363", the code the system's C++ runtime raises C++ exceptions
    // with, as the system would report it. Never raises: when not even the box
    // can be shown, nothing is.
    void HandleException(TObject* sender) noexcept;
    // Shows an exception: ExceptionBoxText of its message, captioned with the
    // title, with the OK button and the error icon, as MessageBox shows.
    void ShowException(const Exception& exception);

    // The program file's name as TitleFromFileName makes it.
    std::string Title() const;

    // The hidden window, made when first asked for.
    HWND Handle();

protected:
    // Forgets a form that goes: the main form, or the one the hidden window stands for.
    void Notification(TComponent* component) override;

private:
    // Sent to the hidden window to show the form it stood for.
    static constexpr UINT kRestoreMessage = WM_APP;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void FormCreated(TForm* form);
    // Hides the hidden window again and shows the form it stood for.
    void Restore();
    // Handles one message taken from the queue.
    void Dispatch(MSG& message);

    UniqueWindow handle_;
    TForm* mainForm_ = nullptr;
    TForm* shownOnRestore_ = nullptr;
    bool terminated_ = false;
};

template <typename T>
void TApplication::CreateForm(T*& reference)
{
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
        new (memory) T(this);
    } catch (...) {
        reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    FormCreated(reference);
}

// The program's application, made before the program starts. A test may point
// it at an application of its own for a while.
extern TApplication* Application;
