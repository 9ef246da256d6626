// How the application shows an exception: the box's text and its caption.
#include "Application.h"

#include <algorithm>
#include <exception>

#include "Text.h"

namespace {

// The number of bytes of the character that starts at text[i].
std::size_t CharLength(const std::string& text, std::size_t i)
{
    return IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
}

}  // namespace

std::string ExceptionBoxText(const std::string& message)
{
    if (message.empty()) return message;
    std::size_t last = 0;
    for (std::size_t i = 0; i < message.size(); i += CharLength(message, i)) last = i;
    // std::string compares its bytes as unsigned char.
    return message.compare(last, std::string::npos, ".") > 0 ? message + "." : message;
}

std::string TitleFromFileName(const std::string& fileName)
{
    // The name begins after the last separator: a backslash, a slash, or the colon
    // after a drive letter. The walk goes character by character, since the
    // second byte of a double-byte character may be 0x5C.
    std::size_t start = 0;
    for (std::size_t i = 0; i < fileName.size(); i += CharLength(fileName, i)) {
        const char c = fileName[i];
        if (c == '\\' || c == '/' || c == ':') start = i + 1;
    }
    std::string title = fileName.substr(start);
    for (std::size_t i = 0; i < title.size(); i += CharLength(title, i)) {
        if (title[i] == '.') {
            title.resize(i);
            break;
        }
    }
    if (title.empty()) return title;

    // Lowering goes through UTF-16, whole characters at a time, so that the second
    // byte of a double-byte character is never taken for a letter; full-width
    // letters are lowered like others.
    const std::size_t first = std::min(CharLength(title, 0), title.size());
    std::wstring rest = ToWide(title.substr(first));
    if (!rest.empty()) CharLowerBuffW(rest.data(), DWORD(rest.size()));
    return title.substr(0, first) + FromWide(rest);
}
void TApplication::HandleException(TObject*)
{
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        try {
            std::rethrow_exception(current);
        } catch (const Exception& exception) {
            ShowException(exception);
        } catch (...) {
            // The code in capital hex digits, written by hand: printf's formatting
            // would link a whole floating-point formatter into the program.
            char code[16];
            char* at = code + sizeof(code);
            unsigned long value = kCppExceptionCode;
            do {
                *--at = "0123456789ABCDEF"[value % 16];
                value /= 16;
            } while (value != 0);
            ShowException(EExternalException(Format("外部例外 %s", std::string(at, code + sizeof(code)))));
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
