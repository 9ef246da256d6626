/*
 * Tests the payload decoder against hand-built token streams. A stream starts with a 16-byte
 * header: its packed size decides how many bytes are read next, and its unpacked size decides how
 * many bytes are produced. After the header come groups of up to eight tokens. Each group is led
 * by a flag byte whose bits, high bit first, mark each token as a literal byte (0) or a coded
 * token (1). Coded tokens are short, near or far matches that copy from the output already
 * produced, or they are runs of literals. The tests build payloads with TokenStream and Payload
 * and decode them through recording or counting streams, then check the output, every read and
 * write size, the exception that short or malformed input raises, and the peak allocation.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AllocationWatch.h"
#include "CaseName.h"
#include "PayloadTestSupport.h"

namespace {

// Bytes that differ from their neighbours, so that a match from the wrong offset shows.
Bytes Distinct(std::size_t n, unsigned seed = 1)
{
    // A fixed seed gives the same bytes on every run, and one seed gives the same leading bytes
    // for any n; the cast keeps the low 8 bits of each draw.
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

// Literal runs of 40 for as long as they fit, single literals for the rest.
TokenStream& PutLiterals(TokenStream& tokens, const Bytes& bytes)
{
    std::size_t i = 0;
    // The remaining count is taken before it is compared, so i never passes the size. With 95
    // bytes, runs start at 0 and 40, the loop stops at 80 with 15 bytes left, and the next loop
    // adds those 15 as single literals.
    for (; bytes.size() - i >= kRunMaxLength; i += kRunMaxLength)
        tokens.Run(
            Bytes(bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(i + kRunMaxLength)));
    for (; i < bytes.size(); ++i) tokens.Literal(bytes[i]);
    return tokens;
}

// What a match adds to the output: byte by byte, so that overlaps repeat.
Bytes Expand(Bytes out, std::size_t offset, std::size_t length)
{
    // The source is read at out[size - offset] after each push, so an offset shorter than the
    // length copies bytes this call has just added: offset 2 and length 7 on "xy" gives
    // "xyxyxyxyx". The offset must not exceed out.size().
    for (std::size_t k = 0; k < length; ++k) out.push_back(out[out.size() - offset]);
    return out;
}

// A payload of total bytes with a period: the first period bytes as literals, the
// rest far matches reaching one period back, the last one or two bytes literals.
struct Periodic {
    Bytes payload;
    Bytes pattern;

    // With period 1000, the first 1000 bytes go out as 25 runs of 40. Each later step takes the
    // longest far length that fits what is left and copies from 1000 bytes back, which repeats the
    // pattern. Once less than the shortest far match is left, the remaining bytes are literals
    // taken from the pattern.
    Periodic(std::size_t period, std::int64_t total)
    {
        pattern = Distinct(period);
        PutLiterals(tokens, pattern);
        std::int64_t at = std::int64_t(period);
        while (at < total) {
            const std::size_t length = LongestFarLength(std::size_t(total - at));
            if (length >= kFarMatch.minLength) {
                tokens.Match(kFarMatch, period, length);
                at += std::int64_t(length);
            } else {
                tokens.Literal(At(at++));
            }
        }
        // Payload takes the unpacked size as an int32_t, so total must stay within that range.
        payload = Payload(std::int32_t(total), tokens.Build());
    }
    // Byte i of the periodic output; Expected and the memory test's sink both compare against it.
    unsigned char At(std::int64_t i) const { return pattern[std::size_t(i) % pattern.size()]; }
    Bytes Expected(std::int64_t n) const
    {
        Bytes out(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i) out[std::size_t(i)] = At(i);
        return out;
    }

    // All members are built before the constructor body runs, so the body can use tokens even
    // though it is declared last. BytesAlreadyFlushedStayInTheOutputWhenDamageFollows appends a
    // token to it after the payload has been built.
    TokenStream tokens;  // kept for a test that adds more
};

// A stream of n literals, then more bytes, for damage at a group's edge.
Bytes Literals(int n, Bytes then = {})
{
    // The extra bytes are appended after Build, outside any flag bit, so the decoder takes the
    // first of them as the next group's flag byte. Literals(8, {0x00}) is therefore a full group
    // followed by a flag byte with no token behind it.
    Bytes tokens = TokenStream().Literals(Distinct(std::size_t(n))).Build();
    tokens.insert(tokens.end(), then.begin(), then.end());
    return tokens;
}

// Exactly reach - 1 bytes, then a far match reaching reach bytes back.
Bytes FarMatchBeyondTheStart(std::size_t reach)
{
    TokenStream tokens;
    PutLiterals(tokens, Distinct(reach - 1)).Match(kFarMatch, reach, 3);
    // The unpacked size, reach - 1 + 3, matches the tokens exactly, so the only fault is the
    // offset, which reaches one byte before the first: 16384 back from 16383 bytes.
    return Payload(std::int32_t(reach - 1 + 3), tokens.Build());
}

}  // namespace

// The worked example: three literals and a near match with offset 3 and length 6.
TEST(DecodePayload, WorkedExampleRepeatsAbcThroughANearMatch)
{
    // Flag 0x10 marks tokens one to three as literals and the fourth as coded. 0x8023 keeps 0x023
    // in its low 14 bits, which reads as offset 0x02 + 1 = 3 and length 3 + 3 = 6, so "abc" is
    // copied twice.
    EXPECT_EQ(ToString(Decode(Payload(9, {0x10, 0x61, 0x62, 0x63, 0x80, 0x23}))), "abcabcabc");
}

TEST(DecodePayload, WorkedExampleAlsoDecodesAsOneLiteralRunOfNine)
{
    // Flag 0x80 marks one coded token. Code 0x03 is a literal run of 9, and the two bytes plus 9
    // give the eleven checked below.
    Bytes tokens = {0x80, 0x03};
    for (char c : std::string("abcabcabc")) tokens.push_back(static_cast<unsigned char>(c));
    ASSERT_EQ(tokens.size(), 11u);
    EXPECT_EQ(ToString(Decode(Payload(9, tokens))), "abcabcabc");
}

TEST(DecodePayload, FlagByteFollowsTheEighthTokenOfEveryGroup)
{
    // Group one: seven literals and a short match (offset 1, length 2); group two:
    // a short match (offset 8, length 2) and a literal.
    const Bytes tokens = {0x01, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0x00, 0x80, 0x1C, 'x'};
    // After the first group the output is "abcdefggg", nine bytes. The match with offset 8
    // therefore starts at the 'b' and adds "bc" before the final 'x'.
    EXPECT_EQ(ToString(Decode(Payload(12, tokens))), "abcdefgggbcx");
}

// The payloads the updater carries against the files they were packed from, which
// the repository holds beside them: what a player's game folder receives.
struct CarriedFile {
    const char* name;
    const char* payload;  // in resources/
    const char* source;   // in resources/payload-src/
};

class CarriedPayload : public testing::TestWithParam<CarriedFile> {};

TEST_P(CarriedPayload, DecodesToExactlyItsSourceFile)
{
    const std::string resources = std::string(RQX_SOURCE_DIR) + "/resources/";
    const Bytes payload = ReadFile(resources + GetParam().payload);
    const Bytes source = ReadFile(resources + "payload-src/" + GetParam().source);
    ASSERT_FALSE(payload.empty());
    ASSERT_FALSE(source.empty());
    RecordingStream in(payload), out;
    DecodePayload(in, out);
    EXPECT_TRUE(out.Bytes() == source)
        << "decoded " << out.Bytes().size() << " bytes, the source has " << source.size();
    // When nothing is left in the input, the file is exactly its header plus its packed size.
    EXPECT_EQ(in.Remaining(), 0) << "the payload carries bytes behind its token stream";
}

INSTANTIATE_TEST_SUITE_P(DecodePayload, CarriedPayload,
                         testing::Values(CarriedFile{"ScenarioData", "md_scr2.med.payload", "md_scr2.med"},
                                         CarriedFile{"Readme", "readme.txt.payload", "readme.txt"}),
                         CaseName());

// ---- Each token form at its limits ----

struct LengthCode {
    const char* name;
    unsigned char code;
    std::size_t length;
};

class FarMatchLengthCode : public testing::TestWithParam<LengthCode> {};

TEST_P(FarMatchLengthCode, GivesItsLength)
{
    const auto [name, g, length] = GetParam();
    TokenStream tokens;
    tokens.Literals(ToBytes("xyz")).Coded({0xC0, 0x02, g});  // offset 3
    const Bytes expected = Expand(ToBytes("xyz"), 3, length);
    EXPECT_EQ(Decode(Payload(std::int32_t(expected.size()), tokens.Build())), expected);
}

// g is the far match's third byte. By these cases, codes up to 0xFC give code + 3 (0xFC gives
// 255), and 0xFD, 0xFE and 0xFF give 256, 1024 and 4096.
INSTANTIATE_TEST_SUITE_P(
    DecodePayload, FarMatchLengthCode,
    testing::Values(LengthCode{"Code00Gives3", 0x00, 3}, LengthCode{"Code01Gives4", 0x01, 4},
                    LengthCode{"CodeFCGives255", 0xFC, 255}, LengthCode{"CodeFDGives256", 0xFD, 256},
                    LengthCode{"CodeFEGives1024", 0xFE, 1024}, LengthCode{"CodeFFGives4096", 0xFF, 4096}),
    CaseName());

class LiteralRunCode : public testing::TestWithParam<LengthCode> {};

TEST_P(LiteralRunCode, CopiesItsBytesAndTheNextTokenFollowsThem)
{
    const auto [name, code, length] = GetParam();
    const Bytes run = Distinct(length);
    Bytes tokens = {0xC0, code};  // a run, then a short match with offset 1 and length 2
    tokens.insert(tokens.end(), run.begin(), run.end());
    tokens.push_back(0x00);
    // By these cases, a code whose two low bits are both set copies (code >> 2) + 9 bytes: 0x03
    // gives 9, and 0x7F gives 31 + 9 = 40.
    const Bytes expected = Expand(run, 1, 2);
    EXPECT_EQ(Decode(Payload(std::int32_t(expected.size()), tokens)), expected);
}

INSTANTIATE_TEST_SUITE_P(DecodePayload, LiteralRunCode,
                         testing::Values(LengthCode{"Code03Copies9", 0x03, 9},
                                         LengthCode{"Code07Copies10", 0x07, 10},
                                         LengthCode{"Code7BCopies39", 0x7B, 39},
                                         LengthCode{"Code7FCopies40", 0x7F, 40}),
                         CaseName());

struct MatchCase {
    const char* name;
    Bytes code;
    std::size_t offset;
    std::size_t length;
};

class MatchAtItsLimits : public testing::TestWithParam<MatchCase> {};

// Exactly offset bytes come first, so the largest offsets reach the very first byte.
TEST_P(MatchAtItsLimits, CopiesFromItsOffset)
{
    const MatchCase& c = GetParam();
    // For offset 16384 the prefix is 16384 bytes, which PutLiterals sends as 409 runs of 40 and 24
    // single literals.
    const Bytes prefix = Distinct(c.offset);
    TokenStream tokens;
    PutLiterals(tokens, prefix).Coded(c.code);
    const Bytes expected = Expand(prefix, c.offset, c.length);
    EXPECT_EQ(Decode(Payload(std::int32_t(expected.size()), tokens.Build())), expected);
}

// Read from these cases: a short match is one byte with offset (b >> 2) + 1 and length (b & 3) +
// 2. A near match takes the low 14 bits v of two bytes, with offset (v >> 4) + 1 and length (v &
// 15) + 3; for example 0x95A7 gives offset 0x15A + 1 and length 7 + 3 = 10. A far match takes
// offset (low 14 bits) + 1 from its first two bytes and a length code from its third.
INSTANTIATE_TEST_SUITE_P(DecodePayload, MatchAtItsLimits,
                         testing::Values(MatchCase{"ShortNearestShortest", {0x00}, 1, 2},
                                         MatchCase{"ShortNearestLongest", {0x02}, 1, 4},
                                         MatchCase{"ShortFarthestShortest", {0x7C}, 32, 2},
                                         MatchCase{"ShortFarthestLongest", {0x7E}, 32, 4},
                                         MatchCase{"NearNearestShortest", {0x80, 0x00}, 1, 3},
                                         MatchCase{"NearNearestLongest", {0x80, 0x0F}, 1, 18},
                                         MatchCase{"NearFarthestShortest", {0xBF, 0xF0}, 1024, 3},
                                         MatchCase{"NearFarthestLongest", {0xBF, 0xFF}, 1024, 18},
                                         MatchCase{"NearMiddle", {0x95, 0xA7}, 0x15A + 1, 10},
                                         MatchCase{"FarNearestShortest", {0xC0, 0x00, 0x00}, 1, 3},
                                         MatchCase{"FarFarthestShortest", {0xFF, 0xFF, 0x00}, 16384, 3},
                                         MatchCase{"FarFarthestLongest", {0xFF, 0xFF, 0xFF}, 16384, 4096},
                                         MatchCase{"FarMiddle", {0xE5, 0x3C, 0x10}, 0x253C + 1, 19}),
                         CaseName());

struct OverlapCase {
    const char* name;
    Bytes tokens;
    std::string expected;
};

class OverlappingMatch : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlappingMatch, RepeatsThePattern)
{
    const OverlapCase& c = GetParam();
    EXPECT_EQ(ToString(Decode(Payload(std::int32_t(c.expected.size()), c.tokens))), c.expected);
}

// 0x801F reads as offset 2 and length 15 + 3 = 18, so "ab" grows to 20 bytes. 0xC001 with code
// 0x04 reads as offset 2 and length 7, which gives nine bytes.
INSTANTIATE_TEST_SUITE_P(
    DecodePayload, OverlappingMatch,
    testing::Values(
        OverlapCase{"OffsetOneRepeatsTheLastByte", {0x40, 'a', 0x02}, "aaaaa"},
        OverlapCase{"NearMatchRepeatsAbcTwice", {0x10, 'a', 'b', 'c', 0x80, 0x23}, "abcabcabc"},
        OverlapCase{"NearMatchRepeatsAPairNineTimes", {0x20, 'a', 'b', 0x80, 0x1F}, "abababababababababab"},
        OverlapCase{"FarMatchRepeatsAPairToAnOddLength", {0x20, 'x', 'y', 0xC0, 0x01, 0x04}, "xyxyxyxyx"}),
    CaseName());

// ---- Sizes, flag bytes and ignored bytes ----

TEST(DecodePayload, UnpackedSizeZeroReadsTheWholeStreamAndWritesNothing)
{
    RecordingStream in(Payload(0, {0xFF, 0x01, 0x02, 0x03})), out;
    DecodePayload(in, out);
    // The header is read first, then all four packed bytes in one read, even though no byte is
    // produced.
    EXPECT_EQ(in.Reads, (std::vector<std::int64_t>{16, 4}));
    EXPECT_TRUE(out.Writes.empty());
    EXPECT_TRUE(out.Bytes().empty());
}

TEST(DecodePayload, EmptyTokenStreamWithUnpackedSizeZeroReadsOnlyTheHeader)
{
    RecordingStream in(Payload(0, {})), out;
    DecodePayload(in, out);
    // A packed size of zero leads to no second read at all.
    EXPECT_EQ(in.Reads, (std::vector<std::int64_t>{16}));
    EXPECT_TRUE(out.Bytes().empty());
}

TEST(DecodePayload, UnpackedSizeZeroStillFailsWhenTheStreamIsShort)
{
    Bytes payload = Payload(0, {0xFF, 0x01, 0x02, 0x03});
    // Dropping one byte leaves three of the four packed bytes, which is a read error even with
    // nothing to decode.
    payload.pop_back();
    EXPECT_THROW(Decode(payload), EReadError);
}

struct GroupCase {
    const char* name;
    int groups;
    Bytes trailing;  // what the stream carries after the last token, inside PackedSize
};

class FullLastGroup : public testing::TestWithParam<GroupCase> {};

TEST_P(FullLastGroup, DecodesTheSameWithOrWithoutTheFlagByteAfterIt)
{
    const auto& [name, groups, trailing] = GetParam();
    const Bytes text = Distinct(std::size_t(8 * groups));
    Bytes tokens = TokenStream().Literals(text).Build();
    tokens.insert(tokens.end(), trailing.begin(), trailing.end());
    // Decoding stops once the unpacked size is reached, so bytes after a full last group are never
    // taken as tokens, even one that reads as a flag byte.
    EXPECT_EQ(Decode(Payload(std::int32_t(text.size()), tokens)), text);
}

INSTANTIATE_TEST_SUITE_P(DecodePayload, FullLastGroup,
                         testing::Values(GroupCase{"OneGroupAndNothingAfter", 1, {}},
                                         GroupCase{"OneGroupAndAZeroByte", 1, {0x00}},
                                         GroupCase{"OneGroupAndAnFFByte", 1, {0xFF}},
                                         GroupCase{"TwoGroupsAndNothingAfter", 2, {}},
                                         GroupCase{"TwoGroupsAndAFlagByte", 2, {0x80}}),
                         CaseName());

TEST(DecodePayload, AGroupOfEightCodedTokensNeedsNoFlagByteAfterIt)
{
    TokenStream tokens;
    tokens.Coded({0x03, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'});
    for (int i = 0; i < 7; ++i) tokens.Coded({0x02});  // offset 1, length 4
    // The run of 9 and seven matches of 4 fill one group of eight coded tokens and give 37 bytes.
    // The output ends with that group, so no flag byte has to follow it.
    EXPECT_EQ(ToString(Decode(Payload(9 + 28, tokens.Build()))), "abcdefghi" + std::string(28, 'i'));
}

struct JunkCase {
    const char* name;
    PayloadHeader header;
    Bytes trailing;
};

class IgnoredBytes : public testing::TestWithParam<JunkCase> {};

TEST_P(IgnoredBytes, ChangeNothingAndTheInputIsNotReadPastTheStream)
{
    const JunkCase& c = GetParam();
    const Bytes tokens = {0x10, 0x61, 0x62, 0x63, 0x80, 0x23};
    RecordingStream in(WithHeader(c.header, tokens, c.trailing)), out;
    DecodePayload(in, out);
    EXPECT_EQ(ToString(out.Bytes()), "abcabcabc");
    // The signature and reserved field are never checked. The reads are exactly the 16-byte header
    // and the 6 packed bytes, so the trailing bytes stay unread.
    EXPECT_EQ(in.Reads, (std::vector<std::int64_t>{16, 6}));
    EXPECT_EQ(in.Remaining(), std::int64_t(c.trailing.size()));
}

INSTANTIATE_TEST_SUITE_P(
    DecodePayload, IgnoredBytes,
    testing::Values(JunkCase{"OurOwnHeader", Header(6, 9), {}},
                    JunkCase{"OtherSignatureAndBytes", Header(6, 9, {0xFF, 0x00, 0x80, 0x7F}, 0), {}},
                    JunkCase{"ReservedFieldSet", Header(6, 9, {'R', 'Q', 1, 0}, 0xDEADBEEF), {}},
                    JunkCase{"BytesAfterTheStream", Header(6, 9), Bytes(300, 0xFF)},
                    JunkCase{
                        "EverythingIgnoredAtOnce", Header(6, 9, {'Z', 'Z', 9, 9}, 0xFFFFFFFF), {0x02, 0x40}}),
    CaseName());

// ---- The output window and its flushes ----

struct FlushCase {
    const char* name;
    std::int64_t total;
    std::vector<std::int64_t> writes;
};

class OutputWindow : public testing::TestWithParam<FlushCase> {};

TEST_P(OutputWindow, FlushesWholeBlocksOnceTheFillReachesTheThreshold)
{
    const FlushCase& c = GetParam();
    const Periodic data(1000, c.total);
    RecordingStream in(data.payload), out;
    DecodePayload(in, out);
    EXPECT_EQ(in.Reads, (std::vector<std::int64_t>{16, std::int64_t(data.payload.size()) - 16}));
    EXPECT_EQ(out.Writes, c.writes);
    EXPECT_TRUE(out.Bytes() == data.Expected(c.total)) << "the output differs from the pattern";
}

// By these cases, a 1 MiB block is written each time the fill reaches 2 MiB, so 1 MiB always stays
// behind and goes out in the final write. For 0x305000 bytes, flushes happen at 2 MiB and 3 MiB,
// and 0x100000 + 5000 is left for the end; 5 MiB flushes four times and ends with exactly 1 MiB.
INSTANTIATE_TEST_SUITE_P(
    DecodePayload, OutputWindow,
    testing::Values(FlushCase{"JustBelowTheThresholdIsOneWrite", 0x1FFFFF, {0x1FFFFF}},
                    FlushCase{"ExactlyTheThresholdIsTwoWholeBlocks", 0x200000, {0x100000, 0x100000}},
                    FlushCase{"OneMoreLeavesItInTheFinalWrite", 0x200001, {0x100000, 0x100001}},
                    FlushCase{
                        "ThreeMegabytesAndMore", 0x300000 + 5000, {0x100000, 0x100000, 0x100000 + 5000}},
                    FlushCase{"FiveMegabytes", 5 << 20, {0x100000, 0x100000, 0x100000, 0x100000, 0x100000}}),
    CaseName());

TEST(DecodePayload, BytesAlreadyFlushedStayInTheOutputWhenDamageFollows)
{
    const std::int64_t total = 0x200000 + 10;
    Periodic data(1000, total);
    // Code 0xFF asks for 4096 bytes where the unpacked size, total + 1, leaves room for one.
    // Decoding fails after the block flushed at the 2 MiB mark has been written, and the bytes
    // still in the window never reach the output.
    const Bytes tokens = data.tokens.Coded({0xC0, 0x00, 0xFF}).Build();  // 4096 bytes where one is left
    TMemoryStream in(Payload(std::int32_t(total + 1), tokens)), out;
    EXPECT_THROW(DecodePayload(in, out), EPayloadError);
    EXPECT_TRUE(out.Bytes() == data.Expected(0x100000)) << "the flushed block is not what was produced";
}

TEST(DecodePayload, MemoryStaysWithinTheStreamItsSlackAndTheWindow)
{
    // Without the sanitizer allocator no allocation can be counted, so the test skips.
    if (!AllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer allocator";
    const std::int64_t total = 7 << 20;
    const Periodic data(5000, total);
    TMemoryStream in(data.payload);
    // The sink checks each byte against the pattern instead of keeping it, so the 7 MiB of output
    // adds nothing to the measured peak.
    CountingSink out([&data](const unsigned char* bytes, std::int64_t at, std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i)
            if (bytes[i] != data.At(at + i)) return false;
        return true;
    });
    const std::int64_t packed = std::int64_t(data.payload.size()) - 16;
    AllocationWatch watch;
    DecodePayload(in, out);
    watch.Stop();
    EXPECT_EQ(out.Count(), total);
    EXPECT_TRUE(out.Matches());
    // The allowed peak is the whole packed stream read at once, 256 bytes of slack after it, a 3
    // MiB window and 64 bytes more.
    EXPECT_LE(watch.PeakBytes(), packed + 256 + 0x300000 + 64);
}

// ---- Inputs that are rejected ----

struct BadCase {
    const char* name;
    Bytes payload;
};

class ShortInput : public testing::TestWithParam<BadCase> {};

TEST_P(ShortInput, FailsWithAReadError)
{
    try {
        Decode(GetParam().payload);
        FAIL() << "decoded a payload the input does not hold";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "ストリームからの読み込みエラー");
    }
}

// StreamOneByteShort claims 7 packed bytes and carries 6. A packed size of 0x7FFFFFFF cannot be
// read from the same six bytes.
INSTANTIATE_TEST_SUITE_P(
    DecodePayload, ShortInput,
    testing::Values(
        BadCase{"NoInputAtAll", {}}, BadCase{"FifteenHeaderBytes", Bytes(15, 0)},
        BadCase{"StreamOneByteShort", WithHeader(Header(7, 9), {0x10, 0x61, 0x62, 0x63, 0x80, 0x23})},
        BadCase{"HugePackedSize", WithHeader(Header(0x7FFFFFFF, 9), {0x10, 0x61, 0x62, 0x63, 0x80, 0x23})}),
    CaseName());

TEST(DecodePayload, LyingPackedSizeFailsBeforeAnythingIsAllocatedOrRead)
{
    RecordingStream in(WithHeader(Header(0x7FFFFFFF, 0x7FFFFFFF), Bytes(100, 0))), out;
    AllocationWatch watch;
    EXPECT_THROW(DecodePayload(in, out), EReadError);
    watch.Stop();
    // Only the 16-byte header is read, because the packed size is found to exceed what the input
    // holds before any buffer is made for it. Where allocations can be watched, none reaches 1024
    // bytes.
    EXPECT_EQ(in.Reads, (std::vector<std::int64_t>{16}));
    EXPECT_TRUE(out.Writes.empty());
    if (AllocationWatch::Available()) {
        EXPECT_LT(watch.LargestBytes(), 1024);
    }
}

class MalformedPayload : public testing::TestWithParam<BadCase> {};

TEST_P(MalformedPayload, IsRejected)
{
    try {
        Decode(GetParam().payload);
        FAIL() << "decoded a malformed payload";
    } catch (const EPayloadError& e) {
        EXPECT_EQ(e.Message(), "アップデートデータが壊れています");
    }
}

// Traces of some cases: {0x40, 'a', 0x04} asks for offset 2 after one byte. {0x80, 0x0F} after one
// byte adds 18 bytes, so 19 exceeds 18. A 0x00 flag promises eight literals, so a single 'a' for
// two bytes runs out of stream.
INSTANTIATE_TEST_SUITE_P(
    DecodePayload, MalformedPayload,
    testing::Values(BadCase{"NegativePackedSize", WithHeader(Header(-1, 0), {})},
                    BadCase{"NegativeUnpackedSize", WithHeader(Header(1, -1), {0x00})},
                    BadCase{"NoTokenStreamForOutput", Payload(1, {})},
                    BadCase{"LiteralPastTheStream", Payload(2, {0x00, 'a'})},
                    BadCase{"CodedTokenWithoutItsCodeByte", Payload(2, {0x40, 'a'})},
                    BadCase{"LiteralRunOneByteShort", Payload(9, {0x80, 0x03, 1, 2, 3, 4, 5, 6, 7, 8})},
                    BadCase{"LongestLiteralRunIntoTheSlack", Payload(40, {0x80, 0x7F, 1})},
                    BadCase{"NearMatchWithoutItsSecondByte", Payload(4, {0x40, 'a', 0x80})},
                    BadCase{"FarMatchWithoutItsSecondByte", Payload(4, {0x40, 'a', 0xC0})},
                    BadCase{"FarMatchWithoutItsLengthCode", Payload(4, {0x40, 'a', 0xC0, 0x00})},
                    BadCase{"TokenAfterAFullGroupWithoutAFlagByte", Payload(9, Literals(8))},
                    BadCase{"TokenAfterAFullGroupWithOnlyItsFlagByte", Payload(9, Literals(8, {0x00}))},
                    BadCase{"MatchBeforeAnyOutput", Payload(2, {0x80, 0x00})},
                    BadCase{"ShortMatchOneBeforeTheStart", Payload(3, {0x40, 'a', 0x04})},
                    BadCase{"NearMatchOneBeforeTheStart", Payload(5, {0x20, 'a', 'b', 0x80, 0x20})},
                    BadCase{"FarMatchOneBeforeTheStart", Payload(5, {0x20, 'a', 'b', 0xC0, 0x02, 0x00})},
                    BadCase{"FarthestMatchOneBeforeTheStart", FarMatchBeyondTheStart(16384)},
                    BadCase{"LastLiteralPassesUnpackedSize",
                            Payload(8, {0x80, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
                    BadCase{"LastShortMatchPassesUnpackedSize", Payload(4, {0x40, 'a', 0x02})},
                    BadCase{"LastNearMatchPassesUnpackedSize", Payload(18, {0x40, 'a', 0x80, 0x0F})},
                    BadCase{"LastFarMatchPassesUnpackedSize", Payload(100, {0x40, 'a', 0xC0, 0x00, 0xFF})}),
    CaseName());
