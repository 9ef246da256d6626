// How the update run names the files in the installation folder.
#pragma once

#include <string>

// A file name joined to a folder. A separator goes between them unless the folder
// already ends with one ('\' or '/'); an empty folder is used as it is. Only a
// whole character counts: the second byte of a double-byte character such as
// "ソ" or "表" is 0x5C too, and is no separator.
std::string JoinPath(const std::string& folder, const std::string& fileName);
