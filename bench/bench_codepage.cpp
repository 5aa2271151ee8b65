// GBK <-> UTF-8 on 10 MB of Chinese text with some ASCII: the system's converters against ICU's own
// converter (ucnv_convertEx with reused converters) in the same run. Goal: at least ICU's throughput.
// links: toolbox_codec toolbox_platform
#include "codec/converters.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kSize = 10 * 1024 * 1024;

// Mostly GB2312 characters, with ASCII words, full-width punctuation and line breaks between them.
const Text& gbk_text() {
    static const Text text = [] {
        Text t;
        t.reserve(kSize + 64);
        std::uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
        while (t.size() < kSize) {
            unsigned r = next() % 100;
            if (r < 80) {
                t += char(0xB0 + next() % 0x27);
                t += char(0xA1 + next() % 0x5E);
            } else if (r < 92) {
                t += " word";
            } else if (r < 98) {
                t += "\xA3\xAC"; // ，
            } else {
                t += "\r\n";
            }
        }
        return t;
    }();
    return text;
}

const Text& utf8_text() {
    static const Text text = codepage::gbk_to_utf8(gbk_text());
    return text;
}

// ICU's converter pair, reused across iterations.
struct IcuPair {
    UConverter* from;
    UConverter* to;
    IcuPair(const char* f, const char* t) {
        UErrorCode err = U_ZERO_ERROR;
        from = ucnv_open(f, &err);
        to = ucnv_open(t, &err);
    }
    ~IcuPair() {
        ucnv_close(from);
        ucnv_close(to);
    }
    // Into a buffer kept across iterations, so ICU pays for no allocation.
    std::string_view convert(const Text& in) {
        if (out.size() < in.size() * 2 + 16) out.resize(in.size() * 2 + 16);
        char* target = out.data();
        const char* source = in.data();
        UChar pivot[1024];
        UChar* ps = pivot;
        UChar* pt = pivot;
        UErrorCode err = U_ZERO_ERROR;
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, in.data() + in.size(), pivot, &ps,
                       &pt, pivot + 1024, true, true, &err);
        return std::string_view(out.data(), std::size_t(target - out.data()));
    }
    std::string out;
};

template <class F> void run(benchmark::State& state, const Text& in, F f) {
    for (auto _ : state) {
        auto out = f(in);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

void BM_GbkToUtf8_Icu(benchmark::State& state) {
    IcuPair icu("windows-936-2000", "UTF-8");
    run(state, gbk_text(), [&](const Text& in) { return icu.convert(in); });
}

void BM_GbkToUtf8_enc(benchmark::State& state) {
    run(state, gbk_text(), enc_gbk_to_utf8);
}
void BM_GbkToUtf8_codepage(benchmark::State& state) {
    run(state, gbk_text(), [](const Text& in) { return codepage::gbk_to_utf8(in); });
}

void BM_Utf8ToGbk_Icu(benchmark::State& state) {
    IcuPair icu("UTF-8", "windows-936-2000");
    run(state, utf8_text(), [&](const Text& in) { return icu.convert(in); });
}

void BM_Utf8ToGbk_enc(benchmark::State& state) {
    run(state, utf8_text(), enc_utf8_to_gbk);
}
void BM_Utf8ToGbk_codepage(benchmark::State& state) {
    run(state, utf8_text(), [](const Text& in) { return codepage::utf8_to_gbk(in); });
}

} // namespace

BENCHMARK(BM_GbkToUtf8_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf8_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf8_codepage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_codepage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
