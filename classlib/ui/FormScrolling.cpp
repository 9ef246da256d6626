// A form's scroll bars: shown when the form is made smaller than its controls,
// and moving the controls when they are used.
#include "Forms.h"

#include <algorithm>

namespace {

// How far one click on a scroll bar's arrow scrolls, in pixels.
constexpr int kScrollLine = 8;

// Sets one scroll bar for content of the given extent seen through a page of the
// given size; the system hides the bar when the page holds it all.
void SetScrollBar(HWND window, int bar, int extent, int page)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = std::max(extent - 1, 0);
    info.nPage = UINT(std::max(page, 0));
    SetScrollInfo(window, bar, &info, TRUE);
}

int ScrollPos(HWND window, int bar)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(window, bar, &info);
    return info.nPos;
}

}  // namespace

void TForm::OnScroll(HWND window, int bar, WORD request)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(window, bar, &info);
    int position = info.nPos;
    switch (request) {
        case SB_LINEUP:  // also SB_LINELEFT
            position -= kScrollLine;
            break;
        case SB_LINEDOWN:
            position += kScrollLine;
            break;
        case SB_PAGEUP:
            position -= int(info.nPage);
            break;
        case SB_PAGEDOWN:
            position += int(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = info.nMin;
            break;
        case SB_BOTTOM:
            position = info.nMax;
            break;
        default:
            return;
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(window, bar, &info, TRUE);  // keeps the position within the range
    ScrollTo(window, ScrollPos(window, SB_HORZ), ScrollPos(window, SB_VERT));
}
void TForm::UpdateScrollBars(HWND window)
{
    // Showing a bar sends WM_SIZE, which comes back here.
    if (updatingScrollBars_) return;
    updatingScrollBars_ = true;
    SIZE extent{0, 0};
    for (const TControl* control : controls_) {
        extent.cx = std::max(extent.cx, LONG(control->Left() + control->Width()));
        extent.cy = std::max(extent.cy, LONG(control->Top() + control->Height()));
    }
    // Showing one bar takes room from the client area, which can make the other
    // one needed: the second pass settles that.
    for (int pass = 0; pass < 2; ++pass) {
        RECT client;
        GetClientRect(window, &client);
        SetScrollBar(window, SB_HORZ, extent.cx, client.right);
        SetScrollBar(window, SB_VERT, extent.cy, client.bottom);
    }
    updatingScrollBars_ = false;
    ScrollTo(window, ScrollPos(window, SB_HORZ), ScrollPos(window, SB_VERT));
}

void TForm::ScrollTo(HWND window, int x, int y)
{
    if (x == scroll_.x && y == scroll_.y) return;
    scroll_ = {x, y};
    for (TControl* control : controls_) control->UpdateBounds();
    InvalidateRect(window, nullptr, TRUE);
}
