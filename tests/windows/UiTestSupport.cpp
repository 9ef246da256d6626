/*
 * Supports the UI tests: a test form whose published event handlers count their calls and run
 * optional hooks from the static Script; a watcher that, through a 20 ms thread timer, records and
 * dismisses the message boxes the thread shows; a guard that swaps the global Application for its
 * own; and pixel capture and text measuring for drawing checks. The timer only fires while the
 * thread pumps messages, which a modal message box's own loop does, so a box shown during a test
 * is seen and closed without a person. Only one watcher is reached at a time, through a file-level
 * pointer.
 */
#include "UiTestSupport.h"

#include <algorithm>

#include "Graphics.h"
#include "Text.h"

namespace {

// The timer callback carries no pointer of its own, so it reaches the active watcher through this;
// the constructor sets it and the destructor clears it.
TMessageBoxWatcher* watching = nullptr;

// The window's drawing context from GetDC, given back with ReleaseDC.
class TWindowDc {
public:
    explicit TWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    TWindowDc(const TWindowDc&) = delete;
    TWindowDc& operator=(const TWindowDc&) = delete;
    ~TWindowDc() { ReleaseDC(window_, dc_); }

    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

std::wstring ClassName(HWND window)
{
    // Zero-filled so a failed GetClassNameW gives an empty name; longer names are cut to 63
    // characters.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Collects the texts of visible buttons in enumeration order and the icon of a static control that
// has one, a later one replacing an earlier; TRUE keeps the enumeration going.
BOOL CALLBACK RecordControl(HWND control, LPARAM box)
{
    auto& shown = *reinterpret_cast<TShownBox*>(box);
    const std::wstring className = ClassName(control);
    if (_wcsicmp(className.c_str(), L"Button") == 0 && IsWindowVisible(control)) {
        shown.buttons.push_back(WindowText(control));
    } else if (_wcsicmp(className.c_str(), L"Static") == 0) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
        if (icon != nullptr) shown.icon = icon;
    }
    return TRUE;
}

}  // namespace

TTestForm::TScript TTestForm::Script;

const TFormClass TTestForm::kClass = {
    "TTestForm",
    {
        PublishedField<&TTestForm::Picture>("Picture"),
        PublishedField<&TTestForm::Later>("Later"),
        PublishedField<&TTestForm::Sooner>("Sooner"),
    },
    {
        PublishedMethod<&TTestForm::FormCreate>("FormCreate", "OnCreate"),
        PublishedMethod<&TTestForm::FormShow>("FormShow", "OnShow"),
        PublishedMethod<&TTestForm::SoonerClick>("SoonerClick", "OnClick"),
        PublishedMethod<&TTestForm::LaterClick>("LaterClick", "OnClick"),
    },
};

TTestForm::TTestForm(TComponent* owner) : TForm(owner)
{
    InitForm(*this, kClass);
}

void TTestForm::FormCreate(TObject*)
{
    ++creates;
    // Records whether the three published fields already held their controls when OnCreate fired.
    fieldsFilledAtCreate = Picture != nullptr && Later != nullptr && Sooner != nullptr;
    if (Script.create) Script.create(*this);
}

void TTestForm::FormShow(TObject*)
{
    ++shows;
    visibleAtShow = IsWindowVisible(Handle()) != FALSE;
    if (Script.show) Script.show(*this);
}

void TTestForm::SoonerClick(TObject*)
{
    ++soonerClicks;
    if (Script.soonerClick) Script.soonerClick(*this);
}

void TTestForm::LaterClick(TObject*)
{
    // Unlike the other handlers, it runs no Script hook.
    ++laterClicks;
}

// SetTimer with no window and id 0 makes a new thread timer and returns its id, which the
// destructor kills.
TMessageBoxWatcher::TMessageBoxWatcher(std::function<void(HWND box)> inspect)
    : inspect_(std::move(inspect)), timer_(SetTimer(nullptr, 0, 20, &TMessageBoxWatcher::OnTimer))
{
    watching = this;
}

TMessageBoxWatcher::~TMessageBoxWatcher()
{
    KillTimer(nullptr, timer_);
    watching = nullptr;
}

void CALLBACK TMessageBoxWatcher::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (watching != nullptr) {
        // Every top-level window of this thread is offered to AnswerBox together with the active
        // watcher.
        EnumThreadWindows(GetCurrentThreadId(), &TMessageBoxWatcher::AnswerBox,
                          reinterpret_cast<LPARAM>(watching));
    }
}

BOOL CALLBACK TMessageBoxWatcher::AnswerBox(HWND window, LPARAM self)
{
    auto& watcher = *reinterpret_cast<TMessageBoxWatcher*>(self);
    // #32770 is the system dialog class that message boxes use; other windows, and boxes not yet
    // visible, are passed over.
    if (ClassName(window) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    // A box already recorded is skipped, because the timer can fire again before the posted OK has
    // closed it.
    if (std::find(watcher.answered_.begin(), watcher.answered_.end(), window) != watcher.answered_.end()) {
        return TRUE;
    }
    watcher.answered_.push_back(window);

    TShownBox shown;
    shown.caption = WindowText(window);
    // A message box's text is the static control 0xFFFF.
    shown.text = WindowText(GetDlgItem(window, 0xFFFF));
    shown.owner = GetWindow(window, GW_OWNER);
    GetWindowRect(window, &shown.bounds);
    EnumChildWindows(window, &RecordControl, reinterpret_cast<LPARAM>(&shown));
    watcher.boxes_.push_back(shown);

    // The inspector sees the box before it is dismissed; the OK click is posted, not sent, so the
    // box's own loop handles it after this callback returns.
    if (watcher.inspect_) watcher.inspect_(window);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
    return TRUE;
}

TOwnApplication::TOwnApplication() : previous_(Application)
{
    Application = &application_;
}

TOwnApplication::~TOwnApplication()
{
    // Forms are destroyed before Application is restored; one WM_QUIT left in the queue is then
    // removed so it cannot end a message loop run later by another test.
    application_.DestroyForms();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    Application = previous_;
}

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One more character for the NUL GetWindowTextW writes; the string is then cut to the count
    // actually copied, which can be less than the length reported.
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

TPixels Capture(HDC dc, int x, int y, int width, int height)
{
    TPixels pixels;
    pixels.width = width;
    pixels.height = height;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    // A negative height makes the rows top-down, so pixel (x, y) is at index y * width + x.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    const UniqueMemoryDc copy(CreateCompatibleDC(nullptr));
    // If either object cannot be made, the pixels keep their size but hold no values.
    if (!bitmap || !copy) return pixels;
    const HGDIOBJ previous = SelectObject(copy.get(), bitmap.get());
    BitBlt(copy.get(), 0, 0, width, height, dc, x, y, SRCCOPY);
    SelectObject(copy.get(), previous);
    // Makes GDI finish the blit before the bits are read directly.
    GdiFlush();
    const auto* values = static_cast<const DWORD*>(bits);
    pixels.rgb.reserve(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) {
        // Drops the top byte, which BI_RGB leaves unused, keeping red, green and blue.
        pixels.rgb.push_back(values[i] & 0xFFFFFF);
    }
    return pixels;
}

TPixels CaptureClient(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    const TWindowDc dc(window);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
    return Capture(dc.Get(), 0, 0, client.right, client.bottom);
}

RECT TextCell(TCanvas& canvas, int x, int y, const std::string& text)
{
    const std::wstring wide = ToWide(text);
    // The canvas font is selected only for the measurement and the previous object put back, so
    // the canvas's own selection is left as it was.
    const HGDIOBJ previous = SelectObject(canvas.Handle(), canvas.Font().Handle());
    SIZE extent{};
    GetTextExtentPoint32W(canvas.Handle(), wide.data(), int(wide.size()), &extent);
    SelectObject(canvas.Handle(), previous);
    return {x, y, x + extent.cx, y + extent.cy};
}
