// Writes a payload of any unpacked size without packing anything, for the check
// that unpacking takes bounded memory and writes whole blocks:
//
//   make_big_payload SIZE OUT      the payload, to the file OUT
//   make_big_payload --bytes SIZE  the SIZE bytes it stands for, to stdout
//
// The bytes repeat a block of 16384 pseudo-random bytes: the block as literal runs
// of 40, then far matches of 4096 bytes reaching one block back, then the rest.
// A gibibyte takes about 0.8 MiB of payload.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PayloadFormat.h"

namespace {

constexpr std::size_t kBlock = 16384;

std::vector<unsigned char> Block()
{
    std::vector<unsigned char> block(kBlock);
    std::uint32_t x = 2463534242u;  // xorshift32
    for (auto& b : block) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x >> 24);
    }
    return block;
}

std::vector<unsigned char> Payload(std::size_t size)
{
    const std::vector<unsigned char> block = Block();
    TokenWriter tokens;
    std::size_t at = 0;
    for (; at + kRunMaxLength <= std::min(size, kBlock); at += kRunMaxLength)
        tokens.Run(block.data() + at, kRunMaxLength);
    for (; at < std::min(size, kBlock); ++at) tokens.Literal(block[at]);
    while (at < size) {
        const std::size_t length = LongestFarLength(size - at);
        if (length >= kFarMatch.minLength) {
            tokens.Match(kFarMatch, kBlock, length);
            at += length;
        } else {
            tokens.Literal(block[at++ % kBlock]);
        }
    }
    return MakePayload(tokens.Bytes(), std::int32_t(size));
}

int Usage()
{
    std::fprintf(stderr, "usage: make_big_payload SIZE OUT\n       make_big_payload --bytes SIZE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Usage();
    const bool bytes = std::strcmp(argv[1], "--bytes") == 0;
    char* end = nullptr;
    const unsigned long long size = std::strtoull(argv[bytes ? 2 : 1], &end, 10);
    if (*end != '\0' || size > 0x7FFFFFFF) return Usage();

    if (bytes) {
        const std::vector<unsigned char> block = Block();
        for (unsigned long long at = 0; at < size; at += kBlock) {
            const std::size_t n = std::size_t(std::min<unsigned long long>(kBlock, size - at));
            if (std::fwrite(block.data(), 1, n, stdout) != n) return 1;
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const std::vector<unsigned char> payload = Payload(std::size_t(size));
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(payload.data(), 1, payload.size(), out) == payload.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
