#include "PayloadDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// How the decoder works through a payload.
//
// It reads the header with one request and the whole token stream with a second,
// into a buffer with kInputSlack zero bytes behind it. Output collects in a window
// of kWindowSize bytes; whenever a token leaves kFlushThreshold bytes or more in it,
// the first kFlushBlock bytes go out and the rest moves down. The output therefore
// goes out as whole blocks, then one final write of what is left, and memory stays
// at PackedSize + kInputSlack + kWindowSize however large the output is.
//
// Most of a payload goes through a fast path that decodes whole groups of eight
// tokens with no bound checked between them, as long as no group can reach an end;
// only each match's offset is checked there. Its copies move whole chunks, into the
// room the window keeps above the threshold and out of the stream's slack. The
// tokens near either end take the exact path, one token at a time with every check.
// Both paths read the token forms from PayloadFormat.h.

namespace {

// ---- The fast path ----
//
// Whole groups of eight tokens are decoded with no bound checked between their
// tokens, for as long as the next group cannot reach an end: the stream holds a
// whole group and the flag byte after it beyond the group's own flag byte ...
constexpr std::int32_t kFastInput = kGroupTokens * std::int32_t(kMaxTokenInput) + 1;
// ... UnpackedSize leaves room for eight of the longest tokens, and the fill is
// below the flush threshold. What is left to check is the offset of each match.
constexpr std::int32_t kFastOutput = kGroupTokens * std::int32_t(kMaxTokenOutput);

// Copies move whole chunks: eight literals at once, a match two chunks or more, a
// literal run three. So a token writes up to kRunChunks * kChunk bytes past its
// end; the next tokens overwrite them, and the window has room for them.
constexpr std::int32_t kChunk = 16;
constexpr std::int32_t kRunChunks = 3;
static_assert(kRunChunks * kChunk >= std::int32_t(kRunMaxLength) && kRunChunks >= 2);
// The fill before a group is below the threshold, so the group and what its copies
// write past it fit in the window; a flush after it leaves the fill below the
// threshold again.
static_assert(kFlushThreshold - 1 + kFastOutput + kRunChunks * kChunk <= kWindowSize);
static_assert(kFlushThreshold - kFlushBlock + kFastOutput < kFlushThreshold);
// A group reads at most kRunChunks * kChunk - kRunMinLength bytes past the stream
// bytes it uses (a shortest run copied in chunks); they lie in the stream or its slack.
static_assert(kRunChunks * kChunk - std::int32_t(kRunMinLength) <= kInputSlack);

void Copy8(unsigned char* to, const unsigned char* from)
{
    std::memcpy(to, from, 8);
}
void CopyChunk(unsigned char* to, const unsigned char* from)
{
    std::memcpy(to, from, kChunk);
}

// For an offset below one chunk, the first chunk of a match repeats the last
// offset bytes before it: its byte i is byte i % offset of them.
struct RepeatTable {
    unsigned char index[kChunk][kChunk];
    constexpr RepeatTable() : index()
    {
        for (int offset = 1; offset < kChunk; ++offset)
            for (int i = 0; i < kChunk; ++i) index[offset][i] = static_cast<unsigned char>(i % offset);
    }
};
constexpr RepeatTable kRepeat;

// Produces length bytes at to from offset bytes back, as the byte-by-byte copy
// would, in whole chunks, each read from bytes that are already final. Two chunks
// at least, so that most matches take no loop.
void CopyMatch(unsigned char* to, std::size_t offset, std::size_t length)
{
    const unsigned char* from = to - offset;
    if (offset >= kChunk) {
        CopyChunk(to, from);
        CopyChunk(to + kChunk, from + kChunk);
        for (std::size_t i = 2 * kChunk; i < length; i += kChunk) CopyChunk(to + i, from + i);
        return;
    }
    // The first chunk from the offset bytes before it; the others from a whole
    // number of periods back, at least a chunk away.
    for (int i = 0; i < kChunk; ++i) to[i] = from[kRepeat.index[offset][i]];
    const std::size_t step = (kChunk + offset - 1) / offset * offset;
    for (std::size_t i = kChunk; i < length; i += kChunk) CopyChunk(to + i, to + i - step);
}

// Decodes the group of eight tokens whose flag byte is flags from s into d, and
// leaves both just behind it. The caller has made sure that it cannot reach an
// end; it checks that no match reaches before out, the first byte ever produced.
void DecodeGroup(unsigned flags, const unsigned char*& s, unsigned char*& d, const unsigned char* out)
{
    std::uint64_t shape = kGroupShapes.of[flags];
    for (unsigned coded = unsigned(shape >> 60); coded > 0; --coded) {
        // The literals before this coded token, eight bytes copied for all of them.
        const unsigned literals = shape & 0xF;
        shape >>= 4;
        Copy8(d, s);
        d += literals;
        s += literals;

        const std::uint32_t e = s[0];
        if (IsLiteralRun(e)) {
            const std::size_t length = RunLength(e);
            for (int i = 0; i < kRunChunks; ++i) CopyChunk(d + i * kChunk, s + 1 + i * kChunk);
            d += length;
            s += 1 + length;
            continue;
        }
        // No branch on the form: the forms come in no order that a branch predicts.
        const MatchForm& form = kMatchForms[e >> 6];
        const std::uint32_t v = MatchCode(s);
        const std::size_t offset = form.Offset(v);
        const std::size_t length = form.Length(v);
        s += MatchSize(e);
        // Before any flush, out holds the first byte produced; after one, the window
        // holds more than the farthest reach.
        if (offset > std::size_t(d - out)) throw EPayloadError();
        CopyMatch(d, offset, length);
        d += length;
    }
    Copy8(d, s);
    d += shape & 0xF;
    s += shape & 0xF;
}

}  // namespace

EPayloadError::EPayloadError() : Exception("アップデートデータが壊れています") {}

void DecodePayload(TStream& input, TStream& output)
{
    unsigned char raw[PayloadHeader::kSize];
    input.ReadBuffer(raw, sizeof raw);
    const PayloadHeader header = PayloadHeader::Parse(raw);
    if (header.PackedSize < 0 || header.UnpackedSize < 0) throw EPayloadError();
    const std::int64_t packed = header.PackedSize;
    const std::int64_t unpacked = header.UnpackedSize;
    // A header that promises more than the input holds fails as the short read it
    // would be, before anything is allocated on its word.
    if (packed > input.Remaining()) throw EReadError("ストリームからの読み込みエラー");

    // The buffers are asked for with nothrow new, so that a buffer the heap cannot
    // give is std::bad_alloc of our own, whatever the program's new-handler makes
    // of an allocation that fails elsewhere (the class library's EOutOfMemory).
    std::unique_ptr<unsigned char[]> in(new (std::nothrow) unsigned char[std::size_t(packed) + kInputSlack]);
    if (!in) throw std::bad_alloc();
    std::unique_ptr<unsigned char[]> window(new (std::nothrow) unsigned char[kWindowSize]);
    if (!window) throw std::bad_alloc();
    std::memset(in.get() + packed, 0, kInputSlack);
    input.ReadBuffer(in.get(), packed);

    const unsigned char* const src = in.get();
    unsigned char* const out = window.get();
    std::int64_t pos = 0;       // next byte of the token stream
    std::int32_t fill = 0;      // bytes now in the window
    std::int64_t produced = 0;  // bytes produced in all; a flush does not reduce it
    unsigned flags = src[pos++];
    int tokens = 0;  // tokens taken since the flag byte was fetched

    auto flushIfFull = [&] {
        if (fill < kFlushThreshold) return;
        output.WriteBuffer(out, kFlushBlock);
        std::memmove(out, out + kFlushBlock, std::size_t(fill - kFlushBlock));
        fill -= kFlushBlock;
    };
    // Every token checks the bytes it takes from the stream as it learns how many
    // it needs: the token stream ends at packed, and the slack is not part of it.
    auto need = [&](std::int64_t count) {
        if (count > packed - pos) throw EPayloadError();
    };

    while (produced < unpacked) {
        if (tokens == 0 && packed - pos >= kFastInput && unpacked - produced >= kFastOutput) {
            // Whole groups until the next one could reach an end or the threshold.
            // The window flushes after the last: no byte of it changes in between.
            const unsigned char* s = src + pos;
            unsigned char* d = out + fill;
            const unsigned char* const lastInput = src + (packed - kFastInput);
            unsigned char* const lastOutput =
                out + std::min<std::int64_t>(kFlushThreshold - 1, fill + (unpacked - produced - kFastOutput));
            do {
                DecodeGroup(flags, s, d, out);
                flags = *s++;
            } while (s <= lastInput && d <= lastOutput);
            const auto grown = std::int32_t(d - (out + fill));
            pos = s - src;
            fill += grown;
            produced += grown;
            flushIfFull();
            continue;
        }

        // One token at a time, near the ends.
        std::int32_t length = 1;
        need(1);
        if ((flags & 0x80) == 0) {  // literal
            out[fill] = src[pos++];
        } else {
            // The two bytes after the code byte lie in the stream or its slack, so a
            // match's code is read before its size is checked.
            const unsigned e = src[pos];
            std::int32_t offset = 0;
            std::int64_t size;
            if (IsLiteralRun(e)) {
                length = std::int32_t(RunLength(e));
                size = 1 + length;
            } else {
                const MatchForm& form = kMatchForms[e >> 6];
                const std::uint32_t v = MatchCode(src + pos);
                offset = std::int32_t(form.Offset(v));
                length = std::int32_t(form.Length(v));
                size = std::int64_t(MatchSize(e));
            }
            need(size);
            // No token may produce more than the header declares, and no match may
            // reach before the first byte produced; while that holds, the source
            // lies inside the window.
            if (length > unpacked - produced || offset > produced) throw EPayloadError();

            unsigned char* const dst = out + fill;
            if (offset == 0) {
                std::memcpy(dst, src + pos + 1, std::size_t(length));
            } else {
                CopyMatch(dst, std::size_t(offset), std::size_t(length));
            }
            pos += size;
        }
        fill += length;
        produced += length;

        flags = (flags << 1) & 0xFF;
        if (++tokens == kGroupTokens) {
            // After the eighth token of every group, the last one included; at the
            // very end of the stream this byte comes from the slack and is never used.
            flags = src[pos++];
            tokens = 0;
        }
        flushIfFull();
    }
    output.WriteBuffer(out, fill);
}
