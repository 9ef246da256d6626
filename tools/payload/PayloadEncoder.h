// Packs bytes into the payload format that the updater decodes (PayloadFormat.h).
#pragma once

#include <cstddef>
#include <vector>

// How hard the packer works.
enum class PackMode {
    // The smallest token stream the format allows, counting each token's flag bit as
    // an eighth of a byte: a shortest path over all tokens, with a complete search of
    // the 16384-byte reach. Exact for up to 8 MiB of data; larger data is parsed in
    // 8 MiB pieces, each optimally. Slower than Fast.
    Optimal,
    // Greedy hash-chain matching with one step of lazy evaluation.
    Fast,
};

// Returns the complete payload for size bytes of data: the header as
// PayloadHeader's defaults have it, then the token stream.
// Every token form is used where it saves bytes, and no token produces a byte past
// the end of the data. Data or a token stream longer than a signed 32-bit size
// holds raises std::length_error.
std::vector<unsigned char> PackPayload(const unsigned char* data, std::size_t size,
                                       PackMode mode = PackMode::Optimal);

inline std::vector<unsigned char> PackPayload(const std::vector<unsigned char>& data,
                                              PackMode mode = PackMode::Optimal)
{
    return PackPayload(data.data(), data.size(), mode);
}
