/*
 * Reads the primary display's full size from the system metrics on each call, and computes centred
 * positions.
 */
#include "Screen.h"

#include <windows.h>

namespace {

TScreen theScreen;

}  // namespace

TScreen* Screen = &theScreen;

int CentredPosition(int available, int size)
{
    return (available - size) / 2;
}

int TScreen::Width() const
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const
{
    return GetSystemMetrics(SM_CYSCREEN);
}
