// Helpers shared by the payload tests: payloads written by hand, token by token,
// and streams that show what the decoder asked of them.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "PayloadDecoder.h"

using Bytes = std::vector<unsigned char>;

inline Bytes ToBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}
inline std::string ToString(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// The whole file at path; empty when it cannot be read.
inline Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A header with the two sizes the decoder reads; the bytes it ignores default to
// what our packer writes.
inline PayloadHeader Header(std::int32_t packed, std::int32_t unpacked, const Bytes& lead = {'R', 'Q', 1, 0},
                            std::uint32_t reserved = 0)
{
    PayloadHeader h;
    h.Signature[0] = lead[0];
    h.Signature[1] = lead[1];
    h.Byte2 = lead[2];
    h.Byte3 = lead[3];
    h.PackedSize = packed;
    h.UnpackedSize = unpacked;
    h.Reserved = reserved;
    return h;
}

inline Bytes WithHeader(const PayloadHeader& h, const Bytes& tokens, const Bytes& trailing = {})
{
    Bytes bytes;
    h.Write(bytes);
    bytes.insert(bytes.end(), tokens.begin(), tokens.end());
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    return bytes;
}

// A payload whose PackedSize is the length of its token stream.
inline Bytes Payload(std::int32_t unpacked, const Bytes& tokens)
{
    return MakePayload(tokens, unpacked);
}

// Builds a token stream one token at a time, by the format's own writer.
class TokenStream {
public:
    TokenStream& Literal(unsigned char byte)
    {
        writer_.Literal(byte);
        return *this;
    }
    TokenStream& Literals(const Bytes& bytes)
    {
        for (unsigned char b : bytes) Literal(b);
        return *this;
    }
    // A coded token given as its bytes: code byte, then any further bytes.
    TokenStream& Coded(const Bytes& bytes)
    {
        writer_.Coded(bytes.data(), bytes.size());
        return *this;
    }
    TokenStream& Run(const Bytes& bytes)  // kRunMinLength to kRunMaxLength
    {
        writer_.Run(bytes.data(), bytes.size());
        return *this;
    }
    TokenStream& Match(const MatchForm& form, std::size_t offset, std::size_t length)
    {
        writer_.Match(form, offset, length);
        return *this;
    }
    // Tokens that produce byte, the last byte produced so far, count more times:
    // the longest far matches with offset 1, then a short match or a literal.
    TokenStream& Repeat(unsigned char byte, std::int64_t count)
    {
        for (std::size_t n; count >= std::int64_t(kFarMatch.minLength); count -= std::int64_t(n))
            Match(kFarMatch, 1, n = LongestFarLength(std::size_t(count)));
        if (count == 2) Match(kShortMatch, 1, 2);
        if (count == 1) Literal(byte);
        return *this;
    }

    const ::Bytes& Build() const { return writer_.Bytes(); }

private:
    TokenWriter writer_;
};

inline Bytes Decode(const Bytes& payload)
{
    TMemoryStream in(payload), out;
    DecodePayload(in, out);
    return out.Bytes();
}

// An output that keeps no bytes: it counts them and hands every block, with the
// position of its first byte, to a check, if there is one.
class CountingSink : public TStream {
public:
    using Check = std::function<bool(const unsigned char* bytes, std::int64_t at, std::int64_t count)>;

    explicit CountingSink(Check check = nullptr) : check_(std::move(check)) {}
    std::int64_t Count() const { return count_; }
    // Whether every block passed the check.
    bool Matches() const { return matches_; }

protected:
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        if (check_) matches_ = matches_ && check_(static_cast<const unsigned char*>(buffer), count_, count);
        count_ += count;
        return count;
    }

private:
    Check check_;
    std::int64_t count_ = 0;
    bool matches_ = true;
};

// A memory stream that logs the count of every Read and Write that reaches it.
// ReadBuffer and WriteBuffer pass a count of 0 on to nobody.
class RecordingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;

    std::vector<std::int64_t> Reads, Writes;

protected:
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        Reads.push_back(count);
        return TMemoryStream::Read(buffer, count);
    }
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        Writes.push_back(count);
        return TMemoryStream::Write(buffer, count);
    }
};
