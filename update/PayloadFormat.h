// The payload format, defined once for every side that reads or writes it: the
// decoder, the packer, the tests, the fuzz targets and the benchmarks.
// docs/payload-format.md describes the same format in words.
//
// A payload is a 16-byte header and a token stream. One flag byte in front of
// every eight tokens says, most significant bit first, which of them are literals
// (0: one byte, copied as it is) and which are coded (1: a code byte e and the
// bytes its form takes). Coded tokens are literal runs and matches in three forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

// ---- The header ----

// The header at the start of every payload; multi-byte fields little-endian. The
// defaults are what our packer writes; the decoder looks only at the two sizes.
struct PayloadHeader {
    unsigned char Signature[2] = {'R', 'Q'};  // two ASCII letters, not checked
    unsigned char Byte2 = 0x01;               // not checked
    unsigned char Byte3 = 0x00;               // not checked
    std::int32_t PackedSize = 0;              // bytes of token stream after the header
    std::int32_t UnpackedSize = 0;            // bytes the token stream produces
    std::uint32_t Reserved = 0;               // zero, not checked

    static constexpr std::size_t kSize = 16;

    // The header in the kSize bytes at bytes.
    static PayloadHeader Parse(const unsigned char* bytes)
    {
        PayloadHeader h;
        h.Signature[0] = bytes[0];
        h.Signature[1] = bytes[1];
        h.Byte2 = bytes[2];
        h.Byte3 = bytes[3];
        h.PackedSize = static_cast<std::int32_t>(Get32(bytes + 4));
        h.UnpackedSize = static_cast<std::int32_t>(Get32(bytes + 8));
        h.Reserved = Get32(bytes + 12);
        return h;
    }
    // Appends the header's kSize bytes to out.
    void Write(std::vector<unsigned char>& out) const
    {
        out.insert(out.end(), {Signature[0], Signature[1], Byte2, Byte3});
        for (std::uint32_t v : {std::uint32_t(PackedSize), std::uint32_t(UnpackedSize), Reserved})
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }

private:
    static std::uint32_t Get32(const unsigned char* p)
    {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
};

// A whole payload: the header our packer writes, for a token stream that produces
// unpacked bytes, then the stream.
inline std::vector<unsigned char> MakePayload(const std::vector<unsigned char>& tokens, std::int32_t unpacked)
{
    PayloadHeader header;
    header.PackedSize = static_cast<std::int32_t>(tokens.size());
    header.UnpackedSize = unpacked;
    std::vector<unsigned char> payload;
    payload.reserve(PayloadHeader::kSize + tokens.size());
    header.Write(payload);
    payload.insert(payload.end(), tokens.begin(), tokens.end());
    return payload;
}

// ---- The token forms ----

// Tokens per flag byte, one bit each.
constexpr int kGroupTokens = 8;

// A literal run: code byte 0nnnnn11, then its (e >> 2) + 9 bytes.
constexpr std::size_t kRunMinLength = 9;
constexpr std::size_t kRunMaxLength = 40;
constexpr bool IsLiteralRun(unsigned e)
{
    return (e & 0x83) == 0x03;
}
constexpr std::size_t RunLength(unsigned e)
{
    return (e >> 2) + kRunMinLength;
}
constexpr unsigned char RunCode(std::size_t length)
{
    return static_cast<unsigned char>((length - kRunMinLength) << 2 | 3);
}

// A far match's length code g stands for g + 3 up to this length (g = 0xFC) ...
constexpr std::size_t kFarPlainMaxLength = 255;
// ... and the three codes above, 0xFD to 0xFF, for these lengths.
constexpr std::size_t kFarLongLengths[3] = {256, 1024, 4096};

// A match's code byte e and the bytes after it, read as the number v = e f g (e the
// highest byte, whatever the form's size), give its offset and length as two bit
// fields of v; e >> 6 selects the form. A length field holds the length less
// minLength; for a far match, a length above kFarPlainMaxLength is a long code.
struct MatchForm {
    std::uint32_t tag;    // the form's bits of e, in v
    std::uint32_t bytes;  // in the stream, e included
    std::uint32_t offsetShift;
    std::uint32_t offsetMask;  // the field holds the offset - 1
    std::uint32_t lengthShift;
    std::uint32_t lengthMask;
    std::uint32_t minLength;
    std::uint32_t maxLength;

    constexpr std::size_t MaxOffset() const { return std::size_t(offsetMask) + 1; }
    // The longest length whose every shorter length down to minLength has a code too.
    constexpr std::size_t MaxPlainLength() const
    {
        return maxLength < kFarPlainMaxLength ? maxLength : kFarPlainMaxLength;
    }
    constexpr std::size_t Offset(std::uint32_t v) const { return (v >> offsetShift & offsetMask) + 1; }
    constexpr std::size_t Length(std::uint32_t v) const
    {
        const std::size_t n = (v >> lengthShift & lengthMask) + minLength;
        return n <= kFarPlainMaxLength ? n : kFarLongLengths[n - kFarPlainMaxLength - 1];
    }
    // v for a match of this form; length is one of the form's lengths.
    constexpr std::uint32_t Code(std::size_t offset, std::size_t length) const
    {
        std::size_t field = length - minLength;
        for (std::size_t i = 0; i < 3; ++i)
            if (length > kFarPlainMaxLength && length == kFarLongLengths[i])
                field = kFarPlainMaxLength + 1 + i - minLength;
        return tag | std::uint32_t(offset - 1) << offsetShift | std::uint32_t(field) << lengthShift;
    }
};

// The forms by e >> 6.
inline constexpr MatchForm kMatchForms[4] = {
    {0x000000, 1, 18, 0x1F, 16, 0x3, 2, 4},  // 0ooooobb (bb not 11)
    {0x000000, 1, 18, 0x1F, 16, 0x3, 2, 4},
    {0x800000, 2, 12, 0x3FF, 8, 0xF, 3, 18},     // 10oooooo oooobbbb
    {0xC00000, 3, 8, 0x3FFF, 0, 0xFF, 3, 4096},  // 11oooooo oooooooo gggggggg
};
// Short match: offset 1 to 32, length 2 to 4.
inline constexpr const MatchForm& kShortMatch = kMatchForms[0];
// Near match: offset 1 to 1024, length 3 to 18.
inline constexpr const MatchForm& kNearMatch = kMatchForms[2];
// Far match: offset 1 to 16384, length 3 to 255, 256, 1024 or 4096.
inline constexpr const MatchForm& kFarMatch = kMatchForms[3];

// v for the match whose code byte is at s. Reads three bytes whatever the form.
constexpr std::uint32_t MatchCode(const unsigned char* s)
{
    return std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2];
}

// The longest length a far match can carry of at most n bytes (n itself below 256,
// which is no length at all below kFarMatch.minLength).
constexpr std::size_t LongestFarLength(std::size_t n)
{
    for (std::size_t i = std::size(kFarLongLengths); i-- > 0;)
        if (n >= kFarLongLengths[i]) return kFarLongLengths[i];
    return n;
}

// The bytes a match takes from the stream, its code byte e included: its form's
// bytes, worked out from e without a look at the table.
constexpr std::size_t MatchSize(unsigned e)
{
    return 1 + ((e >> 6) * 3 >> 2);
}
static_assert(MatchSize(0x00) == kMatchForms[0].bytes && MatchSize(0x40) == kMatchForms[1].bytes &&
              MatchSize(0x80) == kMatchForms[2].bytes && MatchSize(0xC0) == kMatchForms[3].bytes);

// The bytes a coded token takes from the stream, its code byte e included.
constexpr std::size_t CodedTokenSize(unsigned e)
{
    return IsLiteralRun(e) ? 1 + RunLength(e) : MatchSize(e);
}

// Limits across all forms.
constexpr std::size_t kMaxOffset = kFarMatch.MaxOffset();
constexpr std::size_t kMaxMatchLength = kFarMatch.maxLength;
// The most bytes one token produces and takes from the stream (a literal run of 40
// and its code byte).
constexpr std::size_t kMaxTokenOutput = kMaxMatchLength;
constexpr std::size_t kMaxTokenInput = 1 + kRunMaxLength;

static_assert(RunLength(0x03) == kRunMinLength && RunLength(0x7F) == kRunMaxLength);
static_assert(kShortMatch.MaxOffset() == 32 && kShortMatch.MaxPlainLength() == 4);
static_assert(kNearMatch.MaxOffset() == 1024 && kNearMatch.MaxPlainLength() == 18);
static_assert(kFarMatch.MaxOffset() == 16384 && kFarMatch.MaxPlainLength() == 255);
static_assert(kFarMatch.Length(0x00) == 3 && kFarMatch.Length(0xFC) == 255 && kFarMatch.Length(0xFD) == 256 &&
              kFarMatch.Length(0xFE) == 1024 && kFarMatch.Length(0xFF) == 4096);
static_assert(kFarMatch.Code(1, 4096) == 0xC000FF && kFarMatch.Code(16384, 256) == 0xFFFFFD &&
              kNearMatch.Code(1024, 18) == 0xBFFF00 && kShortMatch.Code(32, 4) == 0x7E0000);
static_assert(kFarLongLengths[2] == kFarMatch.maxLength);

// ---- The flag byte ----

// For every flag byte, its group's shape: the count of coded tokens in bits 60 to
// 63, and from the lowest bits up, four bits each, how many literals come before
// each coded token and after the last. A group's loop count is then known when its
// flag byte is, before any of its tokens.
struct GroupShapes {
    std::uint64_t of[256];
    constexpr GroupShapes() : of()
    {
        for (unsigned flags = 0; flags < 256; ++flags) {
            std::uint64_t v = 0;
            unsigned coded = 0, literals = 0;
            for (int bit = kGroupTokens - 1; bit >= 0; --bit) {
                if ((flags >> bit & 1) == 0) {
                    ++literals;
                    continue;
                }
                v |= std::uint64_t(literals) << (4 * coded++);
                literals = 0;
            }
            of[flags] = std::uint64_t(coded) << 60 | v | std::uint64_t(literals) << (4 * coded);
        }
    }
};
inline constexpr GroupShapes kGroupShapes;

// Writes tokens behind their flag bytes: a flag byte goes out with the first token
// of its group, so a stream never ends in an unused one.
class TokenWriter {
public:
    TokenWriter& Literal(unsigned char byte)
    {
        Begin(false);
        bytes_.push_back(byte);
        return *this;
    }
    // A coded token given as its bytes: code byte, then the rest.
    TokenWriter& Coded(const unsigned char* bytes, std::size_t n)
    {
        Begin(true);
        bytes_.insert(bytes_.end(), bytes, bytes + n);
        return *this;
    }
    TokenWriter& Run(const unsigned char* bytes, std::size_t n)  // kRunMinLength to kRunMaxLength
    {
        Begin(true);
        bytes_.push_back(RunCode(n));
        bytes_.insert(bytes_.end(), bytes, bytes + n);
        return *this;
    }
    TokenWriter& Match(const MatchForm& form, std::size_t offset, std::size_t length)
    {
        const std::uint32_t v = form.Code(offset, length);
        Begin(true);
        for (std::size_t i = 0; i < form.bytes; ++i)
            bytes_.push_back(static_cast<unsigned char>(v >> (16 - 8 * i)));
        return *this;
    }

    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

private:
    void Begin(bool coded)
    {
        if (tokens_ % kGroupTokens == 0) {
            flag_ = bytes_.size();
            bytes_.push_back(0);
        }
        if (coded) bytes_[flag_] |= static_cast<unsigned char>(0x80 >> (tokens_ % kGroupTokens));
        ++tokens_;
    }

    std::vector<unsigned char> bytes_;
    std::size_t flag_ = 0;
    int tokens_ = 0;
};

// ---- Decoding one payload ----

// The output grows in a window of this size and goes out in blocks from its start.
constexpr std::int32_t kWindowSize = 0x300000;
// Once a token leaves this many bytes or more in the window, the oldest block goes out.
constexpr std::int32_t kFlushThreshold = 0x200000;
// The size of one flushed block; the rest of the window moves down behind it.
constexpr std::int32_t kFlushBlock = 0x100000;
// Zeroed bytes behind the token stream: the flag byte that follows a completed
// group of eight may be missing from a payload and is then read from here.
constexpr std::int32_t kInputSlack = 256;

// A fill below the threshold plus the longest token always fits in the window.
static_assert(kFlushThreshold - 1 + std::int32_t(kMaxTokenOutput) <= kWindowSize);
// A flush keeps at least kFlushThreshold - kFlushBlock bytes, more than any match
// reaches back, so a match never needs a byte that has already gone out.
static_assert(kFlushThreshold - kFlushBlock >= std::int32_t(kMaxOffset));
// After a flush the fill is below the threshold again: one flush per token is enough.
static_assert(kFlushThreshold - kFlushBlock + std::int32_t(kMaxTokenOutput) < kFlushThreshold);
