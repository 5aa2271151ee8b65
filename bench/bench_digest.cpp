// links: toolbox_codec
// The own SHA-256 and HMAC-SHA256 on 100 MB against Nettle's SHA-256 in the same run
// (goal: at least 0.8 times Nettle's throughput).
#include "codec/hmac.h"

#include <nettle/sha2.h>

#include <benchmark/benchmark.h>

namespace {

// Generates 104,857,600 bytes on the first call. Each benchmark fetches the reference before its
// loop, which keeps the generation out of the timings.
const ByteSet& data() {
    static const ByteSet d = [] {
        ByteSet b(100u << 20);
        std::uint32_t x = 12345;
        // The top byte of the generator's state is used, because the low bits follow short cycles;
        // the lowest one merely alternates.
        for (auto& c : b)
            c = std::uint8_t((x = x * 1103515245 + 12345) >> 24);
        return b;
    }();
    return d;
}

void BM_NettleSha256(benchmark::State& state) {
    const ByteSet& d = data();
    std::uint8_t out[32];
    for (auto _ : state) {
        sha256_ctx ctx;
        sha256_init(&ctx);
        sha256_update(&ctx, d.size(), d.data());
        sha256_digest(&ctx, 32, out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(d.size()));
}

void BM_OwnSha256(benchmark::State& state) {
    const ByteSet& d = data();
    for (auto _ : state) {
        // A fresh array for every iteration, so packing the bytes into words is timed along with
        // the hash, unlike in BM_OwnSha256CoreOnly.
        WordArray w;
        hash_bytes_to_words_be(d, w);
        // The core takes the message length in bits: 8 * 104,857,600 = 838,860,800.
        benchmark::DoNotOptimize(hash_sha256_core(w, 8 * std::uint64_t(d.size())));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(d.size()));
}

void BM_OwnHmacSha256(benchmark::State& state) {
    const ByteSet& d = data();
    const ByteSet key = to_bytes("a key of the page");
    // HMAC hashes the message once and then a short outer block, so its time should be close to
    // that of the plain hash.
    for (auto _ : state)
        benchmark::DoNotOptimize(hash_hmac_sha256(key, d));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(d.size()));
}

// The core alone on an array packed once (padding an already padded array changes nothing).
void BM_OwnSha256CoreOnly(benchmark::State& state) {
    const ByteSet& d = data();
    WordArray packed;
    hash_bytes_to_words_be(d, packed);
    for (auto _ : state)
        benchmark::DoNotOptimize(hash_sha256_core(packed, 8 * std::uint64_t(d.size())));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(d.size()));
}

} // namespace

BENCHMARK(BM_OwnSha256CoreOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NettleSha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnSha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnHmacSha256)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
