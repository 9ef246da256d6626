#include "UpdateFiles.h"

#include "Text.h"

namespace {

bool EndsWithSeparator(const std::string& folder)
{
    // Walk to the start of the last character; a lead byte takes its trail byte along.
    std::size_t last = 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        last = i;
        if (IsLeadByte(static_cast<unsigned char>(folder[i]))) ++i;
    }
    return last + 1 == folder.size() && (folder[last] == '\\' || folder[last] == '/');
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& fileName)
{
    if (folder.empty() || EndsWithSeparator(folder)) return folder + fileName;
    return folder + '\\' + fileName;
}
