// Decoding and packing speed, ours against baselines measured in the same run:
//
//   payload_bench [--benchmark_...] FILE...
//
// For every FILE:
//   Decode/ours/NAME    DecodePayload on FILE's optimal payload, from a stream over
//                       the payload in memory to a stream that takes each output block
//                       without copying it. Counted: the header read, the copy of the
//                       token stream into the decoder's buffer, the buffers' allocation
//                       and release, every token, the window's flushes.
//   Decode/lz4/NAME     LZ4_decompress_safe on FILE packed by LZ4 HC at its highest
//                       level, from memory into a buffer of the right size.
//   Decode/memcpy/NAME  memcpy of FILE's size, from one buffer to another.
//   Walk/tokens/NAME    no decoder: only finds where each token of FILE's payload
//                       starts, reading flag bytes and code bytes one after another
//                       as every decoder must (all but the last bytes, where a
//                       group of the longest tokens could pass the end).
//   Pack/optimal/NAME, Pack/fast/NAME, Pack/lz4hc/NAME, Pack/zlib9/NAME
//                       packing FILE with each; the counter "packed" is the result's
//                       size (our payload with its 16-byte header, the LZ4 block, the
//                       zlib stream with its header and checksum), "input" FILE's.
// Throughput is bytes of FILE per second ("bytes_per_second"), decoding and packing
// alike. bench/report.py turns the JSON output into ratios and a table.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PayloadDecoder.h"
#include "PayloadEncoder.h"
#include "PayloadTestSupport.h"

namespace {

// A read-only stream over bytes that someone else owns.
class BytesIn : public TStream {
public:
    explicit BytesIn(const Bytes& bytes) : bytes_(bytes) {}
    std::int64_t Remaining() const override { return std::int64_t(bytes_.size() - position_); }

protected:
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        const auto n = std::size_t(std::min(count, Remaining()));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return std::int64_t(n);
    }

private:
    const Bytes& bytes_;
    std::size_t position_ = 0;
};

struct Sample {
    std::string name;
    Bytes data;
    Bytes payload;  // optimal
    Bytes lz4;      // LZ4 HC at its highest level
};

Bytes PackLz4Hc(const Bytes& data)
{
    Bytes out(std::size_t(LZ4_compressBound(int(data.size()))));
    const int n =
        LZ4_compress_HC(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                        int(data.size()), int(out.size()), LZ4HC_CLEVEL_MAX);
    if (n <= 0) throw std::runtime_error("LZ4_compress_HC failed");
    out.resize(std::size_t(n));
    return out;
}

Bytes PackZlib9(const Bytes& data)
{
    uLongf n = compressBound(uLong(data.size()));
    Bytes out(n);
    if (compress2(out.data(), &n, data.data(), uLong(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(n);
    return out;
}

// Finds where every token of a payload starts and nothing else: one load of each
// flag byte and code byte, each waiting for the one before. No decoder of the format
// can take less; what Decode/ours adds to it is the copying.
std::int64_t WalkTokens(const Bytes& payload)
{
    const unsigned char* s = payload.data() + PayloadHeader::kSize;
    const unsigned char* const end = payload.data() + payload.size() - kGroupTokens * kMaxTokenInput;
    std::int64_t coded = 0;
    while (s < end) {
        std::uint64_t shape = kGroupShapes.of[*s++];
        for (unsigned n = unsigned(shape >> 60); n > 0; --n, shape >>= 4) {
            s += shape & 0xF;
            s += CodedTokenSize(*s);
            ++coded;
        }
        s += shape & 0xF;
    }
    return coded;
}

// Pack/WHO/NAME: packing the sample's file with pack, which returns the packed bytes.
template <typename Pack>
void RegisterPack(const std::string& who, const Sample& s, Pack pack)
{
    const auto size = std::int64_t(s.data.size());
    benchmark::RegisterBenchmark(("Pack/" + who + "/" + s.name).c_str(),
                                 [&s, size, pack](benchmark::State& state) {
                                     std::size_t packed = 0;
                                     for (auto _ : state) packed = pack(s.data).size();
                                     state.SetBytesProcessed(state.iterations() * size);
                                     state.counters["packed"] = double(packed);
                                     state.counters["input"] = double(size);
                                 });
}

void Register(const Sample& s)
{
    const auto size = std::int64_t(s.data.size());

    benchmark::RegisterBenchmark(("Decode/ours/" + s.name).c_str(), [&s, size](benchmark::State& state) {
        for (auto _ : state) {
            BytesIn in(s.payload);
            CountingSink out;
            DecodePayload(in, out);
            benchmark::DoNotOptimize(out.Count());
        }
        state.SetBytesProcessed(state.iterations() * size);
    });
    benchmark::RegisterBenchmark(("Decode/lz4/" + s.name).c_str(), [&s, size](benchmark::State& state) {
        Bytes out(s.data.size());
        for (auto _ : state) {
            const int n =
                LZ4_decompress_safe(reinterpret_cast<const char*>(s.lz4.data()),
                                    reinterpret_cast<char*>(out.data()), int(s.lz4.size()), int(size));
            if (n != size) state.SkipWithError("LZ4_decompress_safe failed");
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * size);
    });
    benchmark::RegisterBenchmark(("Decode/memcpy/" + s.name).c_str(), [&s, size](benchmark::State& state) {
        Bytes out(s.data.size());
        for (auto _ : state) {
            std::memcpy(out.data(), s.data.data(), s.data.size());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * size);
    });

    benchmark::RegisterBenchmark(("Walk/tokens/" + s.name).c_str(), [&s, size](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(WalkTokens(s.payload));
        state.SetBytesProcessed(state.iterations() * size);
    });

    RegisterPack("optimal", s, [](const Bytes& data) { return PackPayload(data, PackMode::Optimal); });
    RegisterPack("fast", s, [](const Bytes& data) { return PackPayload(data, PackMode::Fast); });
    RegisterPack("lz4hc", s, PackLz4Hc);
    RegisterPack("zlib9", s, PackZlib9);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: payload_bench [--benchmark_...] FILE...\n");
        return 2;
    }
    // Every sample is made and checked before any timing starts: a payload that
    // does not decode to its file, or an LZ4 block that does not, stops the run.
    std::vector<std::unique_ptr<Sample>> samples;
    for (int i = 1; i < argc; ++i) {
        auto s = std::make_unique<Sample>();
        const std::string path = argv[i];
        s->name = path.substr(path.find_last_of('/') + 1);
        s->data = ReadFile(path);
        if (s->data.empty()) {
            std::fprintf(stderr, "%s: cannot be read, or empty\n", path.c_str());
            return 1;
        }
        s->payload = PackPayload(s->data);
        s->lz4 = PackLz4Hc(s->data);

        BytesIn in(s->payload);
        const Bytes& data = s->data;
        CountingSink out([&data](const unsigned char* bytes, std::int64_t at, std::int64_t count) {
            return std::size_t(at + count) <= data.size() &&
                   std::memcmp(bytes, data.data() + at, std::size_t(count)) == 0;
        });
        DecodePayload(in, out);
        Bytes back(s->data.size());
        const int n =
            LZ4_decompress_safe(reinterpret_cast<const char*>(s->lz4.data()),
                                reinterpret_cast<char*>(back.data()), int(s->lz4.size()), int(back.size()));
        if (out.Count() != std::int64_t(s->data.size()) || !out.Matches() || n != int(s->data.size()) ||
            back != s->data) {
            std::fprintf(stderr, "%s: a packed form does not give the file back\n", path.c_str());
            return 1;
        }
        samples.push_back(std::move(s));
    }
    for (const auto& s : samples) Register(*s);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
