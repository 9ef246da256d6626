// The screen, and centring a window on it.
#pragma once

// Where a window of the given size starts so that it is centred in the room
// available: half the difference, truncated toward zero, so a window larger than
// the room starts before it (600 - 618 gives -9).
int CentredPosition(int available, int size);

// The primary display.
class TScreen {
public:
    // The whole screen in pixels, not only its work area.
    int Width() const;
    int Height() const;
};

extern TScreen* Screen;
