#include "Player.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

Player::Player(const std::wstring& program, std::optional<WORD> showCommand,
               const std::function<void(HANDLE process)>& beforeItRuns)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (showCommand) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = *showCommand;
    }
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        beforeItRuns ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &process_))
        throw std::runtime_error("the updater could not be started");
    if (beforeItRuns) {
        beforeItRuns(process_.hProcess);
        ResumeThread(process_.hThread);
    }
    WaitForInputIdle(process_.hProcess, 5000);
}

Player::~Player()
{
    if (!WaitForExit(0ms)) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

namespace {
struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK AddWindowOfProcess(HWND window, LPARAM search)
{
    auto& s = *reinterpret_cast<WindowSearch*>(search);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == s.processId) s.found.push_back(window);
    return TRUE;
}

// Every top-level window of the process, hidden ones too.
std::vector<HWND> AllWindows(DWORD processId)
{
    WindowSearch search{processId, {}};
    EnumWindows(&AddWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
}  // namespace

std::vector<HWND> Player::Windows() const
{
    std::vector<HWND> visible;
    for (HWND window : AllWindows(process_.dwProcessId))
        if (IsWindowVisible(window)) visible.push_back(window);
    return visible;
}

HWND Player::WindowTitled(const std::wstring& title) const
{
    for (HWND window : AllWindows(process_.dwProcessId))
        if (ClassName(window) != L"#32770" && Text(window) == title) return window;
    return nullptr;
}

HWND Player::WaitForWindow(const std::wstring& title, std::chrono::milliseconds timeout) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : Windows())
                if (ClassName(w) != L"#32770" && Text(w) == title) found = w;
            return found != nullptr;
        },
        timeout);
    return found;
}

HWND Player::WaitForMessageBox(std::chrono::milliseconds timeout) const
{
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w : Windows())
                if (ClassName(w) == L"#32770") found = w;
            return found != nullptr;
        },
        timeout);
    return found;
}

std::optional<DWORD> Player::WaitForExit(std::chrono::milliseconds timeout) const
{
    if (WaitForSingleObject(process_.hProcess, DWORD(timeout.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

namespace {
// Round trips to the user-interface thread that Settle makes, each after the one
// before was answered: see there.
constexpr int kRoundTrips = 8;
}  // namespace

bool Player::Settle(HWND window, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto left = [&] {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return UINT(std::max<std::chrono::milliseconds::rep>(rest.count(), 1));
    };
    // Started up: the system marks the program idle the first time its thread waits
    // for input with none waiting (Wine marks it only that first time).
    if (WaitForInputIdle(process_.hProcess, left()) != 0) return false;
    // A message sent to one of its windows is handled by the thread only when the
    // thread asks for its next message: after it has finished with the message it
    // took before, and before it takes another posted message or input from its
    // queue. So each answered round trip is one more message of the queue taken and
    // handled, or a thread with nothing left to take, and after kRoundTrips answers
    // a queue of up to kRoundTrips - 1 messages has been handled, with what they
    // posted in turn: more than any step here leaves (a click puts in a button down
    // and up, and the moves around them). A program that has ended, or whose window
    // is gone, answers nothing.
    for (int i = 0; i < kRoundTrips; ++i) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, left(), &result) == 0) return false;
    }
    return true;
}

std::string Player::Describe() const
{
    if (const auto code = WaitForExit(0ms)) return "it ended with exit code " + std::to_string(*code);
    std::string described = "it is running";
    const std::vector<HWND> windows = Windows();
    if (windows.empty()) return described + ", with no window shown";
    described += ", showing";
    for (HWND window : windows) {
        described += " \"" + ToUtf8(Text(window)) + "\" (" + ToUtf8(ClassName(window)) + ")";
    }
    return described;
}

std::wstring Text(HWND window)
{
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::string ToUtf8(const std::wstring& text)
{
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

HWND FindButton(HWND parent, const std::wstring& caption)
{
    return FindWindowExW(parent, nullptr, L"Button", caption.c_str());
}

namespace {
// The control identifier of a system message box's text.
constexpr int kMessageBoxText = 0xFFFF;
}  // namespace

std::wstring MessageBoxText(HWND box)
{
    return Text(GetDlgItem(box, kMessageBoxText));
}

namespace {
// The control that shows a message box's icon: a visible static control with the
// icon style that holds an icon; its identifier differs between systems.
HWND IconControl(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (ClassName(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
            SendMessageW(child, STM_GETICON, 0, 0) != 0)
            return child;
    }
    return nullptr;
}

// A 32-bit top-down bitmap of width x height pixels, and a drawing context on it.
struct Picture {
    Picture(int width, int height) : pixels(std::size_t(width) * std::size_t(height))
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous = SelectObject(dc, bitmap);
    }
    ~Picture()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The pixels as they are now, as 0x00RRGGBB.
    const std::vector<DWORD>& Pixels()
    {
        GdiFlush();
        const auto* values = static_cast<const DWORD*>(bits);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = values[i] & 0xFFFFFF;
        return pixels;
    }

    std::vector<DWORD> pixels;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* bits = nullptr;
};
}  // namespace

bool MessageBoxHasIcon(HWND box)
{
    return IconControl(box) != nullptr;
}

bool MessageBoxShowsIcon(HWND box, LPCSTR id)
{
    const HWND control = IconControl(box);
    if (control == nullptr) return false;
    RECT r{};
    GetWindowRect(control, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    // The X server shows the box a moment after it is visible to Windows.
    return WaitUntil(
        [&] {
            Picture shown(width, height);
            HDC screen = GetDC(nullptr);
            BitBlt(shown.dc, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
            ReleaseDC(nullptr, screen);
            const std::vector<DWORD> onScreen = shown.Pixels();
            // The icon's corner is transparent: it shows the box's background.
            const DWORD background = onScreen[0];
            Picture expected(width, height);
            HBRUSH brush =
                CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
            const RECT all{0, 0, width, height};
            FillRect(expected.dc, &all, brush);
            DeleteObject(brush);
            DrawIconEx(expected.dc, 0, 0, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(id)), width, height, 0,
                       nullptr, DI_NORMAL);
            return expected.Pixels() == onScreen;
        },
        3s);
}

COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT at{x, y};
    ClientToScreen(window, &at);
    // Copied from the screen into a bitmap of our own, as a screenshot takes it.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 1, 1, screen, at.x, at.y, SRCCOPY);
    GdiFlush();
    const DWORD bgra = *static_cast<const DWORD*>(bits);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);  // the bitmap holds 0x00RRGGBB
}

void Click(HWND control)
{
    // Through the system's input, as a mouse does: a disabled control gets nothing.
    RECT r{};
    GetWindowRect(control, &r);
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG(x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
        input.mi.dy = LONG(y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
        input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof(INPUT));
}

void PressKey(DWORD threadOf, UINT vk, bool alt)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    HWND target = nullptr;
    WaitUntil([&] {
        if (GetGUIThreadInfo(threadOf, &info)) target = info.hwndFocus ? info.hwndFocus : info.hwndActive;
        return target != nullptr;
    });
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | LPARAM(scan) << 16 | (alt ? LPARAM(1) << 29 : 0);
    const LPARAM up = down | LPARAM(1) << 30 | LPARAM(1) << 31;
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, down);
    PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, up);
}

void PressCloseBox(HWND window)
{
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool DismissBox(HWND box)
{
    const HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
    if (ok == nullptr) return false;
    Click(ok);
    return WaitUntil([&] { return !IsWindow(box); });
}
