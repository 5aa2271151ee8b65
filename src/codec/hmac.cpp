#include "codec/hmac.h"

#include <immintrin.h>
#include <sys/mman.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using Core = WordArray (*)(WordArray&, std::uint64_t);

// RFC 2104 over a core; block 16 words, digest `bits` long.
WordArray hmac(HashKind kind, Core core, unsigned bits, const ByteSet& key, const ByteSet& message) {
    const bool big_endian = kind != HashKind::md5;
    WordArray k;
    hash_bytes_to_words(key.data(), key.size(), k, big_endian);
    if (key.size() > 64) k = core(k, 8 * std::uint64_t(key.size()));
    WordArray inner(16, 0), outer(16, 0);
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint32_t kw = i < k.size() ? k[i] : 0;
        inner[i] = kw ^ 0x36363636u;
        outer[i] = kw ^ 0x5C5C5C5Cu;
    }
    WordArray digest = hash_core_after_block(kind, inner, message);
    outer.insert(outer.end(), digest.begin(), digest.end());
    return core(outer, 512 + bits);
}

ByteSet gbk_bytes(const Text& t) {
    return to_bytes(t);
}

const char kHexDigits[] = "0123456789abcdef";

} // namespace

namespace {
constexpr std::size_t kMappedBytes = std::size_t(1) << 20;
constexpr std::size_t kHugeBytes = std::size_t(4) << 20;
} // namespace

void* word_storage_allocate(std::size_t bytes) {
    if (bytes >= kMappedBytes) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        // Huge pages: filling 100 MB takes 50 page faults instead of 25,000.
        if (bytes >= kHugeBytes) ::madvise(p, bytes, MADV_HUGEPAGE);
        return p;
    }
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void word_storage_free(void* p, std::size_t bytes) noexcept {
    if (bytes >= kMappedBytes)
        ::munmap(p, bytes);
    else
        std::free(p);
}

namespace {

// Byte-swaps whole 16-byte groups into words where the processor has SSSE3; returns the words done.
__attribute__((target("ssse3"))) std::size_t swap_groups(std::uint32_t* w, const std::uint8_t* b,
                                                         std::size_t words) {
    const __m128i mask = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    std::size_t k = 0;
    for (; k + 4 <= words; k += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(w + k),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * k)), mask));
    return k;
}

std::size_t swap_words_ssse3(std::uint32_t* w, const std::uint8_t* b, std::size_t words) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3 ? swap_groups(w, b, words) : 0;
}

} // namespace

// One word more than the bytes fill, with room reserved for the padding the cores add (so a large
// array is not copied again when a core grows it).
void hash_bytes_to_words(const std::uint8_t* bytes, std::size_t n, WordArray& out, bool big_endian) {
    static_assert(std::endian::native == std::endian::little);
    const std::uint64_t bits = 8 * std::uint64_t(n);
    out.clear();
    out.reserve(std::size_t(((bits + 64) >> 9 << 4) + 16));
    out.resize(n / 4 + 1); // left unset: every word is written below
    std::uint32_t* __restrict w = out.data();
    const std::size_t whole = n / 4;
    w[whole] = 0;
    if (big_endian) {
        std::size_t k = swap_words_ssse3(w, bytes, whole);
        for (; k < whole; ++k) {
            std::uint32_t v;
            std::memcpy(&v, bytes + 4 * k, 4);
            w[k] = __builtin_bswap32(v);
        }
        for (std::size_t i = whole * 4; i < n; ++i)
            w[i / 4] |= std::uint32_t(bytes[i]) << (24 - 8 * (i % 4));
    } else {
        if (whole) std::memcpy(w, bytes, whole * 4);
        for (std::size_t i = whole * 4; i < n; ++i)
            w[i / 4] |= std::uint32_t(bytes[i]) << (8 * (i % 4));
    }
}

void hash_bytes_to_words_be(const ByteSet& bytes, WordArray& out) {
    hash_bytes_to_words(bytes.data(), bytes.size(), out, true);
}

void hash_bytes_to_words_le(const ByteSet& bytes, WordArray& out) {
    hash_bytes_to_words(bytes.data(), bytes.size(), out, false);
}

ByteSet hash_words_be_to_bytes(const WordArray& words) {
    ByteSet out;
    out.reserve(words.size() * 4);
    for (std::uint32_t w : words) {
        out.push_back(std::uint8_t(w >> 24));
        out.push_back(std::uint8_t(w >> 16));
        out.push_back(std::uint8_t(w >> 8));
        out.push_back(std::uint8_t(w));
    }
    return out;
}

ByteSet hash_hmac_sha256(const ByteSet& key, const ByteSet& message) {
    return hash_words_be_to_bytes(hmac(HashKind::sha256, hash_sha256_core, 256, key, message));
}

ByteSet hash_hmac_sha1(const ByteSet& key, const ByteSet& message) {
    return hash_words_be_to_bytes(hmac(HashKind::sha1, hash_sha1_core, 160, key, message));
}

void hash_hmac_md5(const ByteSet& key, const ByteSet& message, WordArray& digest) {
    digest = hmac(HashKind::md5, hash_md5_core, 128, key, message);
}

Text hash_hmac_sha256_base64(const Text& key, const Text& message) {
    return hash_bytes_to_base64(hash_hmac_sha256(gbk_bytes(key), gbk_bytes(message)));
}
Text hash_hmac_sha256_hex(const Text& key, const Text& message) {
    return hash_bytes_to_hex(hash_hmac_sha256(gbk_bytes(key), gbk_bytes(message)));
}
Text hash_hmac_sha1_base64(const Text& key, const Text& message) {
    return hash_bytes_to_base64(hash_hmac_sha1(gbk_bytes(key), gbk_bytes(message)));
}
Text hash_hmac_sha1_hex(const Text& key, const Text& message) {
    return hash_bytes_to_hex(hash_hmac_sha1(gbk_bytes(key), gbk_bytes(message)));
}
Text hash_hmac_md5_base64(const Text& key, const Text& message) {
    WordArray d;
    hash_hmac_md5(gbk_bytes(key), gbk_bytes(message), d);
    return hash_words_le_to_base64(d);
}
Text hash_hmac_md5_hex(const Text& key, const Text& message) {
    WordArray d;
    hash_hmac_md5(gbk_bytes(key), gbk_bytes(message), d);
    return hash_words_le_to_hex(d);
}

Text hash_bytes_to_base64(const ByteSet& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t l = bytes.size();
    Text out;
    for (std::size_t i = 0; i < l; i += 3) {
        const std::uint32_t v = std::uint32_t(bytes[i]) << 16 |
                                std::uint32_t(i + 1 < l ? bytes[i + 1] : 0) << 8 |
                                (i + 2 < l ? bytes[i + 2] : 0);
        for (std::size_t j = 0; j < 4; ++j)
            out += i * 8 + j * 6 > l * 8 ? '=' : alphabet[(v >> (6 * (3 - j))) & 63];
    }
    return out;
}

Text hash_words_le_to_base64(const WordArray& words) {
    ByteSet bytes;
    for (std::uint32_t w : words)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(std::uint8_t(w >> (8 * b)));
    return hash_bytes_to_base64(bytes);
}

Text hash_bytes_to_hex(const ByteSet& bytes) {
    Text out;
    for (std::uint8_t b : bytes) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

Text hash_words_le_to_hex(const WordArray& words) {
    Text out;
    for (std::uint32_t w : words)
        for (int b = 0; b < 4; ++b) {
            out += kHexDigits[(w >> (8 * b + 4)) & 15];
            out += kHexDigits[(w >> (8 * b)) & 15];
        }
    return out;
}
