// Linked into an updater that cannot make the application's hidden window: before
// the program starts, this module's window class of that name is already taken.
// Start-up then fails, and so does showing why, for every box needs that window.
#include <windows.h>

namespace {

struct TTakeApplicationClass {
    TTakeApplicationClass()
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TApplication";
        RegisterClassExW(&windowClass);
    }
} take;

}  // namespace
