// How an exception is shown: the text of its box, the box's caption, and the
// message that stands for a C++ exception that is no Exception.
#pragma once

#include <string>

// The text of the box that shows an exception: its message, with "." appended
// when the message is not empty and its last character, both bytes of a
// double-byte one, compares greater than "." byte by byte. So "エラー" and "ok"
// get one; "done." and "Stop!" do not.
std::string ExceptionBoxText(const std::string& message);

// The application's title, which captions the exception box: the program file's
// name without its folder, cut at its first ".", every character after the first
// in lower case ("C:\Games\UPDATER.EXE" gives "Updater").
std::string TitleFromFileName(const std::string& fileName);

// The message of the EExternalException that stands for a C++ exception that is
// no Exception: "外部例外 E06D7363", the code the system's C++ runtime raises C++
// exceptions with, as the system would report it.
std::string ExternalExceptionMessage();
