#include "SysUtils.h"

namespace {

// Made before anything can run out of memory, and never again.
const std::string kOutOfMemoryMessage = "メモリが足りません";

}  // namespace

const std::string& EOutOfMemory::Message() const
{
    return kOutOfMemoryMessage;
}

std::string Format(const std::string& pattern, const std::string& arg)
{
    std::string text = pattern;
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}
