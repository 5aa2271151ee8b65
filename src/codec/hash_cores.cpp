// SHA-256, SHA-1 and MD5 cores over word arrays. SHA-256 blocks go through the processor's SHA
// extensions where it has them; the result is the same either way.
#include "codec/hmac.h"

#include <cpuid.h>
#include <immintrin.h>

namespace {

const std::uint32_t kSha256K[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

const std::uint32_t kMd5T[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// Steps 1-3 of every core: grow, set the padding bit, store the length (low word at `len_at`
// words from the end of the last block's first 14, high word beside it).
void pad(WordArray& w, std::uint64_t l, bool big_endian, std::uint64_t stored) {
    const std::uint64_t last = ((l + 64) >> 9 << 4);
    if (w.size() < last + 16) w.resize(last + 16, 0);
    const unsigned bit = unsigned(l % 32);
    w[l >> 5] |= big_endian ? 0x80u << ((24 - bit) & 31) : 0x80u << bit; // shift counts mod 32
    if (big_endian) {
        w[last + 15] = std::uint32_t(stored);
        w[last + 14] = std::uint32_t(stored >> 32);
    } else {
        w[last + 14] = std::uint32_t(stored);
        w[last + 15] = std::uint32_t(stored >> 32);
    }
}

void sha256_blocks_portable(std::uint32_t st[8], const std::uint32_t* m, std::size_t blocks) {
    std::uint32_t w[64];
    for (; blocks--; m += 16) {
        for (int t = 0; t < 16; ++t)
            w[t] = m[t];
        for (int t = 16; t < 64; ++t)
            w[t] = hash_add32(hash_add32(hash_sha256_small_sigma1(w[t - 2]), w[t - 7]),
                              hash_add32(hash_sha256_small_sigma0(w[t - 15]), w[t - 16]));
        std::uint32_t a = st[0], b = st[1], c = st[2], d = st[3], e = st[4], f = st[5], g = st[6], h = st[7];
        for (int t = 0; t < 64; ++t) {
            std::uint32_t t1 =
                h + hash_sha256_big_sigma1(e) + hash_sha256_choose(e, f, g) + kSha256K[t] + w[t];
            std::uint32_t t2 = hash_sha256_big_sigma0(a) + hash_sha256_majority(a, b, c);
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        st[0] += a, st[1] += b, st[2] += c, st[3] += d, st[4] += e, st[5] += f, st[6] += g, st[7] += h;
    }
}

// The words are already the big-endian message words as numbers, so they load without a byte swap.
__attribute__((target("sha,sse4.1,ssse3"))) void
sha256_blocks_shani(std::uint32_t st[8], const std::uint32_t* m, std::size_t blocks) {
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&st[0]));
    __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&st[4]));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);
    s1 = _mm_shuffle_epi32(s1, 0x1B);
    __m128i s0 = _mm_alignr_epi8(tmp, s1, 8); // ABEF
    s1 = _mm_blend_epi16(s1, tmp, 0xF0);      // CDGH
    for (; blocks--; m += 16) {
        const __m128i abef = s0, cdgh = s1;
        __m128i msg[4];
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            if (g < 4) msg[g] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 4 * g));
            __m128i x = _mm_add_epi32(msg[g & 3],
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256K + 4 * g)));
            s1 = _mm_sha256rnds2_epu32(s1, s0, x);
            if (g >= 3 && g < 15) {
                __m128i t = _mm_alignr_epi8(msg[g & 3], msg[(g - 1) & 3], 4);
                msg[(g + 1) & 3] = _mm_sha256msg2_epu32(_mm_add_epi32(msg[(g + 1) & 3], t), msg[g & 3]);
            }
            x = _mm_shuffle_epi32(x, 0x0E);
            s0 = _mm_sha256rnds2_epu32(s0, s1, x);
            if (g >= 1 && g < 13) msg[(g - 1) & 3] = _mm_sha256msg1_epu32(msg[(g - 1) & 3], msg[g & 3]);
        }
        s0 = _mm_add_epi32(s0, abef);
        s1 = _mm_add_epi32(s1, cdgh);
    }
    tmp = _mm_shuffle_epi32(s0, 0x1B);
    s1 = _mm_shuffle_epi32(s1, 0xB1);
    s0 = _mm_blend_epi16(tmp, s1, 0xF0);
    s1 = _mm_alignr_epi8(s1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&st[0]), s0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&st[4]), s1);
}

bool has_sha_extensions() {
    static const bool yes = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
        const bool sse = (c & bit_SSSE3) && (c & bit_SSE4_1);
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        return sse && (b & (1u << 29));
    }();
    return yes;
}

void sha256_blocks(std::uint32_t* st, const std::uint32_t* m, std::size_t blocks) {
    if (has_sha_extensions())
        sha256_blocks_shani(st, m, blocks);
    else
        sha256_blocks_portable(st, m, blocks);
}

void sha1_blocks(std::uint32_t* h, const std::uint32_t* m, std::size_t blocks) {
    std::uint32_t w[80];
    for (; blocks--; m += 16) {
        for (int t = 0; t < 16; ++t)
            w[t] = m[t];
        for (int t = 16; t < 80; ++t)
            w[t] = hash_rotate_left32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            std::uint32_t x =
                hash_add32(hash_add32(hash_rotate_left32(a, 5), hash_sha1_round_function(t, b, c, d)),
                           hash_add32(hash_add32(e, w[t]), hash_sha1_round_constant(t)));
            e = d;
            d = c;
            c = hash_rotate_left32(b, 30);
            b = a;
            a = x;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
}

void md5_blocks(std::uint32_t* h, const std::uint32_t* x, std::size_t blocks) {
    static const unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    for (; blocks--; x += 16) {
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int t = 0; t < 64; ++t) {
            const int round = t / 16;
            const unsigned s = kShift[round][t % 4];
            std::uint32_t f;
            switch (round) {
            case 0:
                f = hash_md5_ff(a, b, c, d, x[t], s, kMd5T[t]);
                break;
            case 1:
                f = hash_md5_gg(a, b, c, d, x[(5 * t + 1) % 16], s, kMd5T[t]);
                break;
            case 2:
                f = hash_md5_hh(a, b, c, d, x[(3 * t + 5) % 16], s, kMd5T[t]);
                break;
            default:
                f = hash_md5_ii(a, b, c, d, x[(7 * t) % 16], s, kMd5T[t]);
                break;
            }
            a = d;
            d = c;
            c = b;
            b = f;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d;
    }
}

struct Kind {
    std::uint32_t init[8];
    std::size_t state_words;
    bool big_endian;
    void (*blocks)(std::uint32_t*, const std::uint32_t*, std::size_t);
};

const Kind kSha256 = {
    {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19},
    8,
    true,
    sha256_blocks};
const Kind kSha256Portable = {
    {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19},
    8,
    true,
    sha256_blocks_portable};
const Kind kSha1 = {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, 5, true, sha1_blocks};
const Kind kMd5 = {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, 4, false, md5_blocks};

const Kind& kind_of(HashKind k) {
    return k == HashKind::sha256 ? kSha256 : k == HashKind::sha1 ? kSha1 : kMd5;
}

// Pad, then every whole block of the array from the first word to the end.
WordArray run_core(const Kind& k, WordArray& words, std::uint64_t l) {
    pad(words, l, k.big_endian, l);
    std::uint32_t st[8];
    std::copy(k.init, k.init + 8, st);
    k.blocks(st, words.data(), words.size() / 16);
    return WordArray(st, st + k.state_words);
}

} // namespace

WordArray hash_sha256_core(WordArray& words, std::uint64_t bit_length) {
    return run_core(kSha256, words, bit_length);
}
WordArray hash_sha256_core_portable(WordArray& words, std::uint64_t bit_length) {
    return run_core(kSha256Portable, words, bit_length);
}
WordArray hash_sha1_core(WordArray& words, std::uint64_t bit_length) {
    return run_core(kSha1, words, bit_length);
}
WordArray hash_md5_core(WordArray& words, std::uint64_t bit_length) {
    return run_core(kMd5, words, bit_length);
}

WordArray hash_core_after_block(HashKind kind, const WordArray& block, const ByteSet& message) {
    const Kind& k = kind_of(kind);
    std::uint32_t st[8];
    std::copy(k.init, k.init + 8, st);
    WordArray first(block.begin(), block.begin() + std::ptrdiff_t(std::min<std::size_t>(16, block.size())));
    first.resize(16, 0);
    k.blocks(st, first.data(), 1);
    // The message's word array, a slice of 64 KiB at a time; slices hold whole blocks, so the
    // last slice pads exactly as the whole array would.
    constexpr std::size_t kSlice = 64 * 1024;
    const std::size_t n = message.size();
    std::size_t done = 0;
    WordArray words;
    while (n - done > kSlice) {
        hash_bytes_to_words(message.data() + done, kSlice, words, k.big_endian);
        k.blocks(st, words.data(), kSlice / 64);
        done += kSlice;
    }
    hash_bytes_to_words(message.data() + done, n - done, words, k.big_endian);
    pad(words, 8 * std::uint64_t(n - done), k.big_endian, 512 + 8 * std::uint64_t(n));
    k.blocks(st, words.data(), words.size() / 16);
    return WordArray(st, st + k.state_words);
}
