// Where text crosses into Win32. The program's strings hold code page 932 bytes;
// Win32 is called through its wide functions, so every name and caption is
// converted here and nowhere else. On a Japanese system this is what the ANSI
// functions would do; on any other system the texts still come out right.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Code page 932 bytes to UTF-16, and back.
std::wstring ToWide(const std::string& text);
std::string FromWide(const std::wstring& text);

// UTF-8 to code page 932, or nothing when the text is not valid UTF-8 or holds a
// character that code page 932 cannot write.
std::optional<std::string> FromUtf8(const std::string& text);

// The one walk over code page 932 text. A character is one byte, or two when the
// first is a lead byte by the system's own test (IsDBCSLeadByteEx). The second
// byte of a double-byte character may be a backslash or a letter ("ソ" is 83 5C,
// "ア" is 83 41), so every rule that looks at characters steps with NextChar and
// never byte by byte.

// Where the character that begins at text[at] ends: two bytes on after a lead
// byte, one otherwise, and never past the end of the text.
std::size_t NextChar(const std::string& text, std::size_t at);

// Where the last character of the text begins; 0 for an empty text.
std::size_t LastChar(const std::string& text);

// The folder part of a path, up to and including its last separator (a
// backslash, a slash, or the colon after a drive letter); empty for a bare file
// name.
std::string FolderOf(const std::string& path);
