/*
 * Joins a folder and a file name, adding a backslash only where one is needed.
 */
#include "UpdateFiles.h"

#include "Text.h"

namespace {

bool EndsWithSeparator(const std::string& folder)
{
    const std::size_t last = LastChar(folder);
    // A trailing byte of a double-byte character fails the first test.
    return last + 1 == folder.size() && (folder[last] == '\\' || folder[last] == '/');
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& fileName)
{
    if (folder.empty() || EndsWithSeparator(folder)) return folder + fileName;
    return folder + '\\' + fileName;
}
