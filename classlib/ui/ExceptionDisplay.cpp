#include "ExceptionDisplay.h"

#include <windows.h>

#include "SysUtils.h"
#include "Text.h"

namespace {

// The code the system's C++ runtime raises C++ exceptions with. A C++ exception
// that is no Exception is reported under it.
constexpr unsigned long kCppExceptionCode = 0xE06D7363;

}  // namespace

std::string ExceptionBoxText(const std::string& message)
{
    if (message.empty()) return message;
    // std::string compares its bytes as unsigned char.
    return message.compare(LastChar(message), std::string::npos, ".") > 0 ? message + "." : message;
}

std::string TitleFromFileName(const std::string& fileName)
{
    // The name begins after the folder; it ends before its first ".".
    std::string title = fileName.substr(FolderOf(fileName).size());
    for (std::size_t at = 0; at < title.size(); at = NextChar(title, at)) {
        if (title[at] == '.') {
            title.resize(at);
            break;
        }
    }
    if (title.empty()) return title;

    // Lowering goes through UTF-16, whole characters at a time, so that the second
    // byte of a double-byte character is never taken for a letter; full-width
    // letters are lowered like others.
    const std::size_t first = NextChar(title, 0);
    std::wstring rest = ToWide(title.substr(first));
    if (!rest.empty()) CharLowerBuffW(rest.data(), DWORD(rest.size()));
    return title.substr(0, first) + FromWide(rest);
}

std::string ExternalExceptionMessage()
{
    // The code in capital hex digits, written by hand: printf's formatting would
    // link a whole floating-point formatter into the program.
    char code[16];
    char* at = code + sizeof(code);
    unsigned long value = kCppExceptionCode;
    do {
        *--at = "0123456789ABCDEF"[value % 16];
        value /= 16;
    } while (value != 0);
    return Format("外部例外 %s", std::string(at, code + sizeof(code)));
}
