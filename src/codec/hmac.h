// The program's own SHA-256, SHA-1 and MD5 over word arrays, HMAC over them, and the text front
// ends of the 加密解密 page's HMAC buttons. Texts are hashed over their GBK bytes as typed.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <vector>

// Storage of word arrays: arrays of a megabyte and more are mapped directly (on huge pages from
// 4 MB), so packing a large message is not thousands of page faults. New words made by a size
// alone (WordArray(n), resize(n)) are left unset, so the packing writes each word once; pass a
// value (resize(n, 0)) for zeros.
void* word_storage_allocate(std::size_t bytes);
void word_storage_free(void* p, std::size_t bytes) noexcept;
template <class T> struct WordAllocator {
    using value_type = T;
    WordAllocator() = default;
    template <class U> WordAllocator(const WordAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(word_storage_allocate(n * sizeof(T))); }
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(static_cast<A&&>(a)...);
    }
    void deallocate(T* p, std::size_t n) noexcept { word_storage_free(p, n * sizeof(T)); }
    template <class U> bool operator==(const WordAllocator<U>&) const { return true; }
};
using WordArray = std::vector<std::uint32_t, WordAllocator<std::uint32_t>>;

// Word arrays of floor(L/4) + 1 words; the out array is replaced.
void hash_bytes_to_words_be(const ByteSet& bytes, WordArray& out);
void hash_bytes_to_words_le(const ByteSet& bytes, WordArray& out);
ByteSet hash_words_be_to_bytes(const WordArray& words);
// The same packing of `n` bytes at `bytes` into `out` (replaced).
void hash_bytes_to_words(const std::uint8_t* bytes, std::size_t n, WordArray& out, bool big_endian);

// Digest cores: pad `words` in place (growing it as needed) for a message of `bit_length` bits
// and return the state words (8, 5 and 4).
WordArray hash_sha256_core(WordArray& words, std::uint64_t bit_length);
WordArray hash_sha1_core(WordArray& words, std::uint64_t bit_length);
WordArray hash_md5_core(WordArray& words, std::uint64_t bit_length);
enum class HashKind { sha256, sha1, md5 };
// The core of `kind` applied to the 16-word `block` followed by the word array of `message`
// (bit length 512 + 8 x its length), without building that array in one piece.
WordArray hash_core_after_block(HashKind kind, const WordArray& block, const ByteSet& message);
// The SHA-256 core without the processor's SHA extensions (tests compare both paths).
WordArray hash_sha256_core_portable(WordArray& words, std::uint64_t bit_length);

ByteSet hash_hmac_sha256(const ByteSet& key, const ByteSet& message);
ByteSet hash_hmac_sha1(const ByteSet& key, const ByteSet& message);
void hash_hmac_md5(const ByteSet& key, const ByteSet& message, WordArray& digest);

Text hash_hmac_sha256_base64(const Text& key, const Text& message);
Text hash_hmac_sha256_hex(const Text& key, const Text& message);
Text hash_hmac_sha1_base64(const Text& key, const Text& message);
Text hash_hmac_sha1_hex(const Text& key, const Text& message);
Text hash_hmac_md5_base64(const Text& key, const Text& message);
Text hash_hmac_md5_hex(const Text& key, const Text& message);

Text hash_bytes_to_base64(const ByteSet& bytes);
Text hash_words_le_to_base64(const WordArray& words);
Text hash_bytes_to_hex(const ByteSet& bytes);
Text hash_words_le_to_hex(const WordArray& words);

// Primitives.
inline std::uint32_t hash_add32(std::uint32_t a, std::uint32_t b) {
    return a + b;
}
inline std::uint32_t int_shift_right_unsigned(std::uint32_t x, unsigned n) {
    return x >> (n & 31);
}
inline std::uint32_t hash_sha256_shift_right(std::uint32_t x, unsigned n) {
    return int_shift_right_unsigned(x, n);
}
inline std::uint32_t hash_sha256_rotate_right(std::uint32_t x, unsigned n) {
    return (x >> (n & 31)) | (x << ((32 - n) & 31));
}
inline std::uint32_t hash_rotate_left32(std::uint32_t x, unsigned n) {
    return (x << (n & 31)) | (x >> ((32 - n) & 31));
}
inline std::uint32_t hash_sha256_small_sigma0(std::uint32_t x) {
    return hash_sha256_rotate_right(x, 7) ^ hash_sha256_rotate_right(x, 18) ^ hash_sha256_shift_right(x, 3);
}
inline std::uint32_t hash_sha256_small_sigma1(std::uint32_t x) {
    return hash_sha256_rotate_right(x, 17) ^ hash_sha256_rotate_right(x, 19) ^ hash_sha256_shift_right(x, 10);
}
inline std::uint32_t hash_sha256_big_sigma0(std::uint32_t x) {
    return hash_sha256_rotate_right(x, 2) ^ hash_sha256_rotate_right(x, 13) ^ hash_sha256_rotate_right(x, 22);
}
inline std::uint32_t hash_sha256_big_sigma1(std::uint32_t x) {
    return hash_sha256_rotate_right(x, 6) ^ hash_sha256_rotate_right(x, 11) ^ hash_sha256_rotate_right(x, 25);
}
inline std::uint32_t hash_sha256_choose(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (~x & z);
}
inline std::uint32_t hash_sha256_majority(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) ^ (x & z) ^ (y & z);
}
inline std::uint32_t hash_sha1_round_function(int t, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    if (t < 20) return (b & c) | (~b & d);
    if (t < 40) return b ^ c ^ d;
    if (t < 60) return (b & c) | (b & d) | (c & d);
    return b ^ c ^ d;
}
inline std::uint32_t hash_sha1_round_constant(int t) {
    return t < 20 ? 0x5A827999u : t < 40 ? 0x6ED9EBA1u : t < 60 ? 0x8F1BBCDCu : 0xCA62C1D6u;
}
inline std::uint32_t hash_md5_step(std::uint32_t q, std::uint32_t a, std::uint32_t b, std::uint32_t x,
                                   unsigned s, std::uint32_t t) {
    return hash_add32(b, hash_rotate_left32(a + q + x + t, s));
}
inline std::uint32_t hash_md5_ff(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                 std::uint32_t x, unsigned s, std::uint32_t t) {
    return hash_md5_step((b & c) | (~b & d), a, b, x, s, t);
}
inline std::uint32_t hash_md5_gg(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                 std::uint32_t x, unsigned s, std::uint32_t t) {
    return hash_md5_step((b & d) | (c & ~d), a, b, x, s, t);
}
inline std::uint32_t hash_md5_hh(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                 std::uint32_t x, unsigned s, std::uint32_t t) {
    return hash_md5_step(b ^ c ^ d, a, b, x, s, t);
}
inline std::uint32_t hash_md5_ii(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                 std::uint32_t x, unsigned s, std::uint32_t t) {
    return hash_md5_step(c ^ (b | ~d), a, b, x, s, t);
}
