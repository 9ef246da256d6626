// Running out of memory, for real: this 32-bit test process's address space is
// taken until no block of the size asked for is left. The class library's own
// strings and streams then raise EOutOfMemory, shown as "メモリが足りません.";
// the decoder's buffers raise a plain std::bad_alloc, shown as the external
// exception "外部例外 E06D7363.".
#include <windows.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "AddressSpace.h"
#include "Application.h"
#include "CaseName.h"
#include "Classes.h"
#include "PayloadDecoder.h"
#include "SysUtils.h"
#include "UiTestSupport.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// A long text, made while memory is plentiful.
const std::string& LongText()
{
    static const std::string text(8 * kMiB, 'x');
    return text;
}

// A payload read straight from its header and a token stream held elsewhere,
// without a copy of either.
class TPayloadStream : public TStream {
public:
    TPayloadStream(std::int32_t unpacked, const std::string& tokens)
    {
        PayloadHeader header;
        header.PackedSize = std::int32_t(tokens.size());
        header.UnpackedSize = unpacked;
        header.Write(header_);
        tokens_ = &tokens;
    }
    std::int64_t Remaining() const override { return std::int64_t(header_.size() + tokens_->size()) - at_; }

protected:
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        auto* to = static_cast<char*>(buffer);
        std::int64_t done = 0;
        for (; done < count && at_ < std::int64_t(header_.size()); ++done, ++at_)
            to[done] = char(header_[at_]);
        const std::int64_t rest = std::min(count - done, Remaining());
        std::memcpy(to + done, tokens_->data() + (at_ - std::int64_t(header_.size())), std::size_t(rest));
        at_ += rest;
        return done + rest;
    }

private:
    std::vector<unsigned char> header_;
    const std::string* tokens_ = nullptr;
    std::int64_t at_ = 0;
};

// The output of a decoder that must not write a byte.
class TNothingWritten : public TMemoryStream {
public:
    ~TNothingWritten() override
    {
        EXPECT_TRUE(Bytes().empty()) << "the decoder wrote before it had its buffers";
    }
};

struct Shortage {
    const char* name;
    // No free block of this many bytes is left while it runs.
    std::size_t refused;
    // What asks for the memory.
    void (*run)();
    // The class library's own memory (EOutOfMemory), or the decoder's (std::bad_alloc alone).
    bool classLibrarys;
    const wchar_t* shown;
};

void PrintTo(const Shortage& shortage, std::ostream* os)
{
    *os << shortage.name;
}

const Shortage kShortages[] = {
    // A message that names a path of eight megabytes.
    {"TextOfAMessage", 4 * kMiB, [] { Format("ファイル %s を作成できません", LongText()); }, true,
     L"メモリが足りません."},
    // Eight megabytes written to a memory stream.
    {"MemoryStream", 4 * kMiB,
     [] {
         TMemoryStream stream;
         stream.WriteBuffer(LongText().data(), std::int64_t(LongText().size()));
     },
     true, L"メモリが足りません."},
    // A payload of eight megabytes: its token stream's buffer.
    {"DecodersInputBuffer", 4 * kMiB,
     [] {
         TPayloadStream payload(1, LongText());
         TNothingWritten output;
         DecodePayload(payload, output);
     },
     false, L"外部例外 E06D7363."},
    // The nine bytes abcabcabc: the decoder's window of three megabytes.
    {"DecodersWindow", 3 * kMiB,
     [] {
         static const std::string tokens("\x10\x61\x62\x63\x80\x23", 6);
         TPayloadStream payload(9, tokens);
         TNothingWritten output;
         DecodePayload(payload, output);
     },
     false, L"外部例外 E06D7363."},
};

class MemoryShortage : public ::testing::TestWithParam<Shortage> {};

TEST_P(MemoryShortage, RaisesItsOwnExceptionThatTheApplicationShowsWithItsText)
{
    if (!TAddressSpaceLimit::Possible()) GTEST_SKIP() << "a 64-bit address space cannot be filled";
    LongText();
    const TMessageBoxWatcher watcher;
    bool outOfMemory = false;
    bool badAlloc = false;
    {
        const TAddressSpaceLimit limit(GetCurrentProcess(), GetParam().refused);
        ASSERT_TRUE(TAddressSpaceLimit::Refuses(GetCurrentProcess(), GetParam().refused));
        try {
            GetParam().run();
        } catch (...) {
            try {
                throw;
            } catch (const EOutOfMemory&) {
                outOfMemory = true;
            } catch (const std::bad_alloc&) {
                badAlloc = true;
            } catch (...) {
            }
            // As the message loop shows what escapes a handler, with memory still short.
            Application->HandleException(nullptr);
        }
    }
    EXPECT_EQ(outOfMemory, GetParam().classLibrarys);
    EXPECT_EQ(badAlloc, !GetParam().classLibrarys);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, GetParam().shown);
    EXPECT_EQ(watcher.Boxes()[0].icon, SystemIcon(IDI_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Shortages, MemoryShortage, ::testing::ValuesIn(kShortages), CaseName());

TEST(EOutOfMemory, IsAnExceptionAndABadAllocWhoseMessageSaysMemoryIsShort)
{
    const EOutOfMemory error;
    const Exception& exception = error;
    EXPECT_EQ(exception.Message(), "メモリが足りません");
    EXPECT_NE(dynamic_cast<const std::bad_alloc*>(&exception), nullptr);
}

}  // namespace
