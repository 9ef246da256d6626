/*
 * Converts text between code page 932 bytes and UTF-16, turns UTF-8 into code page 932, and steps
 * through code page 932 text one character at a time. Each conversion calls the system twice: once
 * with no buffer to learn the length, then again to fill a string of exactly that length. FolderOf
 * and LastChar both walk with NextChar, so a trail byte is never taken for a character of its own.
 */
#include "Text.h"

#include <windows.h>

#include <algorithm>

namespace {
constexpr UINT kCodePage = 932;
}

std::wstring ToWide(const std::string& text)
{
    // An empty text returns here, so the system is never asked to convert zero bytes.
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(kCodePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string FromWide(const std::wstring& text)
{
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(kCodePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(n), '\0');
    WideCharToMultiByte(kCodePage, 0, text.data(), int(text.size()), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

std::optional<std::string> FromUtf8(const std::string& text)
{
    if (text.empty()) return std::string();
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    // With MB_ERR_INVALID_CHARS, a count of 0 means the bytes are not valid UTF-8.
    if (n == 0) return std::nullopt;
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), n);

    BOOL lost = FALSE;
    // lost is set when some character had to be replaced by the default character. That text
    // cannot be written in code page 932, so nothing is returned.
    const int m = WideCharToMultiByte(kCodePage, 0, wide.data(), n, nullptr, 0, nullptr, &lost);
    if (m == 0 || lost) return std::nullopt;
    std::string narrow(std::size_t(m), '\0');
    WideCharToMultiByte(kCodePage, 0, wide.data(), n, narrow.data(), m, nullptr, nullptr);
    return narrow;
}

std::size_t NextChar(const std::string& text, std::size_t at)
{
    // at must lie inside the text. A lead byte as the last byte would reach one byte too far; the
    // min stops at the end instead.
    const std::size_t length = IsDBCSLeadByteEx(kCodePage, BYTE(text[at])) ? 2 : 1;
    return std::min(at + length, text.size());
}

std::size_t LastChar(const std::string& text)
{
    std::size_t last = 0;
    // For "aソ" (61 83 5C), at goes 0 then 1 and then 3, which stops the loop, so the result is 1.
    for (std::size_t at = 0; at < text.size(); at = NextChar(text, at)) last = at;
    return last;
}

std::string FolderOf(const std::string& path)
{
    std::size_t end = 0;
    for (std::size_t at = 0; at < path.size(); at = NextChar(path, at)) {
        const char c = path[at];
        // Take "ソ.txt": its 5C is skipped along with its lead byte, so end stays 0 and the folder
        // part is empty.
        if (c == '\\' || c == '/' || c == ':') end = at + 1;
    }
    return path.substr(0, end);
}
