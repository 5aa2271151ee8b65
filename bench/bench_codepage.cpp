// GBK <-> UTF-8 on 10 MB of Chinese text with some ASCII: the system's converters against ICU's own
// converter (ucnv_convertEx with reused converters) in the same run. Goal: at least ICU's throughput.
// Beside them, for the record: pure ASCII, GBK <-> UTF-16, GBK -> Big5 and simplified -> traditional.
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
    // Built on the first call and then shared, so the benchmarks that use it convert identical
    // bytes. The fixed seed also makes the text the same in every run.
    static const Text text = [] {
        Text t;
        // The loop stops at the first size of at least kSize, and the longest piece has 5 bytes,
        // so the overshoot is at most 4 bytes and nothing reallocates.
        t.reserve(kSize + 64);
        std::uint32_t seed = 12345;
        // A linear congruential generator modulo 2^32. Its low bits repeat after short periods, so
        // bits 8 to 23 are handed out instead.
        auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
        while (t.size() < kSize) {
            // The shares are per draw, not per byte: 100 draws give about 160 bytes of Chinese
            // characters, 60 of words, 12 of commas and 4 of line breaks, so roughly two thirds of
            // the bytes are Chinese characters.
            unsigned r = next() % 100;
            if (r < 80) {
                // Lead bytes run from 0xB0 to 0xD6 and trail bytes from 0xA1 to 0xFE. Row 0xD7 is
                // left out, as its last cells are unassigned in GB2312.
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

const Text& ascii_text() {
    static const Text text = [] {
        Text t;
        while (t.size() < kSize)
            t += "The quick brown fox jumps over the lazy dog 0123456789.\r\n";
        return t;
    }();
    return text;
}

// The GB2312 characters that also exist in Big5, so the whole text converts.
const Text& big5_able_text() {
    static const Text text = [] {
        Text t;
        t.reserve(kSize + 64);
        Text chars;
        for (int lead = 0xB0; lead <= 0xF7; ++lead)
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                Text c{char(lead), char(trail)};
                // Only a result of exactly two bytes counts as a Big5 character; a candidate that
                // gives any other length is dropped.
                if (enc_gbk_to_big5(c).size() == 2) chars += c;
            }
        std::uint32_t seed = 777;
        while (t.size() < kSize) {
            seed = seed * 1103515245u + 12345u;
            // k counts characters, not bytes. Doubling it keeps the copy on a lead byte: k = 3
            // takes bytes 6 and 7.
            std::size_t k = (seed >> 8) % (chars.size() / 2);
            t.append(chars, 2 * k, 2);
            if (seed % 9 == 0) t += " ab";
        }
        return t;
    }();
    return text;
}

const Text& utf8_text() {
    // Made from the GBK text, so both directions carry the same characters. It is the longer of
    // the two, since a Chinese character takes 3 bytes here instead of 2.
    static const Text text = codepage::gbk_to_utf8(gbk_text());
    return text;
}

// ICU's converter pair, reused across iterations.
struct IcuPair {
    // Both converters are owned by the pair: opened in the constructor and closed in the
    // destructor.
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
    std::string_view convert(std::string_view in) {
        // Twice the input is enough for these texts: a 2-byte GBK character becomes at most 3
        // bytes of UTF-8, ASCII stays at 1, and the way back shrinks. The buffer grows on the
        // first call and is then reused for input of the same size.
        if (out.size() < in.size() * 2 + 16) out.resize(in.size() * 2 + 16);
        char* target = out.data();
        const char* source = in.data();
        // ICU converts by way of UTF-16, and the text passes through this small array piece by
        // piece. Both pivot pointers start at its beginning, which tells ICU that no units are
        // pending.
        UChar pivot[1024];
        UChar* ps = pivot;
        UChar* pt = pivot;
        UErrorCode err = U_ZERO_ERROR;
        // The two true arguments are reset and flush: reset drops any state left by the previous
        // iteration, and flush says that the source ends here, so no incomplete character is held
        // back for a later call.
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, in.data() + in.size(), pivot, &ps,
                       &pt, pivot + 1024, true, true, &err);
        // The view points into out, so it holds only until the next convert or the end of the
        // pair.
        return std::string_view(out.data(), std::size_t(target - out.data()));
    }
    std::string out;
};

// Throughput is counted in input bytes, whatever the size of the output. The result lives inside
// the loop body, so freeing a returned string is part of the measured time.
template <class F> void run(benchmark::State& state, const Text& in, F f) {
    for (auto _ : state) {
        auto out = f(in);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

void BM_GbkToUtf8_Icu(benchmark::State& state) {
    // Opened before the loop, so that loading the conversion tables is not timed.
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

void BM_AsciiToUtf8_Icu(benchmark::State& state) {
    IcuPair icu("windows-936-2000", "UTF-8");
    run(state, ascii_text(), [&](const Text& in) { return icu.convert(in); });
}
void BM_AsciiToUtf8_enc(benchmark::State& state) {
    run(state, ascii_text(), enc_gbk_to_utf8);
}

// GBK <-> UTF-16 through ICU's converter alone, with a reused output buffer.
void BM_GbkToUtf16_Icu(benchmark::State& state) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open("windows-936-2000", &err);
    // ASCII is the worst case, with one UTF-16 unit for each byte; the extra unit leaves room for
    // the terminating zero that ICU writes when it fits.
    std::u16string out(gbk_text().size() + 1, u'\0');
    run(state, gbk_text(), [&](const Text& in) {
        UErrorCode e = U_ZERO_ERROR;
        int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), in.data(),
                                  int32_t(in.size()), &e);
        // n counts UTF-16 units without the terminator.
        return std::u16string_view(out.data(), std::size_t(n));
    });
    ucnv_close(c);
}
void BM_GbkToUtf16_enc(benchmark::State& state) {
    run(state, gbk_text(), [](const Text& in) { return enc_ansi_to_unicode_bytes(in); });
}

const ByteSet& utf16_bytes() {
    static const ByteSet b = enc_ansi_to_unicode_bytes(gbk_text(), true);
    return b;
}

// The counterpart of run for UTF-16 input. Its rate counts UTF-16 bytes, so it can't be set
// directly against a rate measured on GBK bytes.
template <class F> void run_units(benchmark::State& state, F f) {
    for (auto _ : state) {
        auto out = f(utf16_bytes());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(utf16_bytes().size()));
}

void BM_Utf16ToGbk_Icu(benchmark::State& state) {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open("windows-936-2000", &err);
    // One unit of 2 bytes becomes at most 2 bytes of GBK, so the input's byte count is enough,
    // plus one for the terminator.
    std::string out(utf16_bytes().size() + 1, '\0');
    run_units(state, [&](const ByteSet& in) {
        UErrorCode e = U_ZERO_ERROR;
        // ICU wants the source length in units, hence half the byte count.
        int32_t n = ucnv_fromUChars(c, out.data(), int32_t(out.size()),
                                    reinterpret_cast<const UChar*>(in.data()), int32_t(in.size() / 2), &e);
        return std::string_view(out.data(), std::size_t(n));
    });
    ucnv_close(c);
}
void BM_Utf16ToGbk_enc(benchmark::State& state) {
    run_units(state, enc_unicode_bytes_to_ansi);
}

void BM_GbkToBig5_Icu(benchmark::State& state) {
    IcuPair icu("windows-936-2000", "windows-950-2000");
    run(state, big5_able_text(), [&](const Text& in) { return icu.convert(in); });
}
void BM_GbkToBig5_enc(benchmark::State& state) {
    run(state, big5_able_text(), enc_gbk_to_big5);
}

void BM_SimplifiedToTraditional_enc(benchmark::State& state) {
    run(state, gbk_text(), enc_simplified_to_traditional);
}

} // namespace

// Benchmarks run in the order of registration, so each ICU figure is printed just above those to
// compare with it.
BENCHMARK(BM_GbkToUtf8_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf8_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf8_codepage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_codepage)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AsciiToUtf8_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiToUtf8_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf16_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf16_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToGbk_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToGbk_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToBig5_Icu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToBig5_enc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplifiedToTraditional_enc)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
