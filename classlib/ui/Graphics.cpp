/*
 * Implements colours, brushes, fonts and the canvas over GDI. TBrush and TFont make their GDI
 * object only when Handle() is first called, and drop it on any change so that the next call makes
 * a fresh one. A failed creation goes through RaiseOutOfResources, which throws. TCanvas owns a
 * top-down 32-bit DIB section that stays selected into a memory context for the canvas's whole
 * life. It draws with its own brush and font and calls its onChange after every drawing call.
 */
#include "Graphics.h"

#include "SysUtils.h"
#include "Text.h"

namespace {

// Puts a GDI object into a drawing context for one call and the previous one
// back afterwards, so that the object may be deleted or replaced later.
class TSelection {
public:
    TSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    TSelection(const TSelection&) = delete;
    TSelection& operator=(const TSelection&) = delete;
    // Runs on every way out of the drawing call, an exception included.
    ~TSelection() { SelectObject(dc_, previous_); }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace

COLORREF ColorToRGB(TColor color)
{
    // For example clBtnFace looks up COLOR_BTNFACE at this moment, so it follows a change of the
    // system colour; an ordinary colour is already in GDI's layout and passes through unchanged.
    if (color & clSystemColor) return GetSysColor(int(color & 0xFF));
    return color;
}

void RaiseOutOfResources()
{
    // Read first, before the calls below can change the last error.
    const DWORD error = GetLastError();
    std::string message = "システム リソースが足りません";
    if (error != 0) {
        wchar_t* text = nullptr;
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        const UniqueHandle<HLOCAL, &::LocalFree> owned(text);
        // length counts the characters FormatMessageW wrote; when the lookup fails it is 0 with a
        // null text, which leaves the default message.
        std::wstring wide(text != nullptr ? text : L"", length);
        // The system's texts end with a line break.
        while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
        if (!wide.empty()) message = FromWide(wide);
    }
    throw EOutOfResources(message);
}

void TBrush::SetColor(TColor color)
{
    color_ = color;
    style_ = bsSolid;
    handle_.reset();
}

void TBrush::SetStyle(TBrushStyle style)
{
    style_ = style;
    if (style == bsClear) color_ = clWhite;
    handle_.reset();
}

HBRUSH TBrush::Handle()
{
    if (style_ == bsClear) return nullptr;
    if (!handle_) {
        handle_.reset(CreateSolidBrush(ColorToRGB(color_)));
        if (!handle_) RaiseOutOfResources();
    }
    return handle_.get();
}

void TFont::SetName(const std::string& name)
{
    name_ = name;
    Changed();
}

void TFont::SetCharset(BYTE charset)
{
    charset_ = charset;
    Changed();
}

void TFont::SetHeight(int height)
{
    height_ = height;
    Changed();
}

void TFont::Changed()
{
    // The old font lives until the windows that write with it have the new one.
    UniqueFont old = std::move(handle_);
    // With no old handle, no window was ever given a font; with no handler, there is nobody to
    // hand a new one to. Either way the old font is deleted on return.
    if (!old || !onChange_) return;
    try {
        onChange_();
    } catch (...) {
        // No new font could be made: the windows keep the old one, which stays.
        if (!handle_) handle_ = std::move(old);
        throw;
    }
}

HFONT TFont::Handle()
{
    if (!handle_) {
        LOGFONTW font{};
        font.lfHeight = height_;
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = charset_;
        font.lfOutPrecision = OUT_DEFAULT_PRECIS;
        font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        font.lfQuality = DEFAULT_QUALITY;
        font.lfPitchAndFamily = DEFAULT_PITCH;
        // At most LF_FACESIZE - 1 characters are copied, so the zeroed last element of lfFaceName
        // always ends the name.
        const std::wstring face = ToWide(name_).substr(0, LF_FACESIZE - 1);
        face.copy(font.lfFaceName, face.size());
        handle_.reset(CreateFontIndirectW(&font));
        if (!handle_) RaiseOutOfResources();
    }
    return handle_.get();
}

TCanvas::TCanvas(int width, int height, std::function<void()> onChange)
    : width_(width), height_(height), onChange_(std::move(onChange))
{
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down: row 0 first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_) RaiseOutOfResources();
    dc_.reset(CreateCompatibleDC(nullptr));
    // If this throws, the bitmap already made is deleted by its member's destructor.
    if (!dc_) RaiseOutOfResources();
    // The context keeps the bitmap selected for its whole life.
    SelectObject(dc_.get(), bitmap_.get());
    // Fills the whole bitmap with white without needing a brush.
    PatBlt(dc_.get(), 0, 0, width, height, WHITENESS);
}

void TCanvas::FillRect(const RECT& rect)
{
    if (const HBRUSH brush = brush_.Handle()) ::FillRect(dc_.get(), &rect, brush);
    // Runs even when a clear brush drew nothing.
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    const std::wstring wide = ToWide(text);
    const TSelection font(dc_.get(), font_.Handle());
    SetTextColor(dc_.get(), ColorToRGB(font_.Color()));
    // TRANSPARENT leaves the pixels around the glyphs as they were; OPAQUE fills the text's cells
    // with the brush colour.
    if (brush_.Style() == bsClear) {
        SetBkMode(dc_.get(), TRANSPARENT);
    } else {
        SetBkMode(dc_.get(), OPAQUE);
        SetBkColor(dc_.get(), ColorToRGB(brush_.Color()));
    }
    // The length is counted in UTF-16 units, so no terminator is needed.
    TextOutW(dc_.get(), x, y, wide.data(), int(wide.size()));
    Changed();
}

void TCanvas::Changed()
{
    if (onChange_) onChange_();
}
