// CryptoAPI stand-in: the hash and Base64 calls the system makes, over Nettle.
// The vocabulary (handles, ids, flags, BOOL results) is Windows'; nothing here throws.
#pragma once
#include <cstdint>

namespace cryptoapi {

using BOOL = int;
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using ALG_ID = std::uint32_t;
using HCRYPTPROV = std::uintptr_t;
using HCRYPTHASH = std::uintptr_t;
using HCRYPTKEY = std::uintptr_t;

constexpr DWORD PROV_RSA_FULL = 1;
constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;

constexpr ALG_ID CALG_MD2 = 0x8001;
constexpr ALG_ID CALG_MD4 = 0x8002;
constexpr ALG_ID CALG_MD5 = 0x8003;
constexpr ALG_ID CALG_SHA1 = 0x8004;

constexpr DWORD HP_ALGID = 1;
constexpr DWORD HP_HASHVAL = 2;
constexpr DWORD HP_HASHSIZE = 4;

constexpr DWORD CRYPT_STRING_BASE64 = 0x00000001;
constexpr DWORD CRYPT_STRING_NOCRLF = 0x40000000;

// Error codes left for GetLastError().
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD NTE_BAD_HASH = 0x80090002;
constexpr DWORD NTE_BAD_ALGID = 0x80090008;
constexpr DWORD NTE_BAD_HASH_STATE = 0x8009000C;
constexpr DWORD NTE_BAD_TYPE = 0x8009000A;
constexpr DWORD NTE_BAD_UID = 0x80090001;

// The last error of the calling thread.
DWORD GetLastError();

// Only PROV_RSA_FULL is offered; container and provider must be empty or null.
BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD prov_type,
                          DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);

// MD2, MD4, MD5 and SHA-1; keyed hashes are not offered (key must be 0).
BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID alg, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash);
// Fails with NTE_BAD_HASH_STATE once the value has been read.
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD len, DWORD flags);
// data null: *len receives the size. A buffer shorter than the value fails with ERROR_MORE_DATA.
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* len, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);

// Base64 with CRYPT_STRING_BASE64, lines of 64 characters ended by CR LF unless CRYPT_STRING_NOCRLF.
// out null: *out_len receives the size including the terminating zero; otherwise *out_len is the
// buffer size on entry and the number of characters written (without the zero) on return.
BOOL CryptBinaryToStringA(const BYTE* data, DWORD len, DWORD flags, char* out, DWORD* out_len);
// Decodes CRYPT_STRING_BASE64 text; blanks, tabs, CR and LF are skipped, any other character
// outside the alphabet fails with ERROR_INVALID_DATA. len 0 reads up to a zero byte.
// out null: *out_len receives the size. skip and used_flags may be null.
BOOL CryptStringToBinaryA(const char* text, DWORD len, DWORD flags, BYTE* out, DWORD* out_len, DWORD* skip,
                          DWORD* used_flags);

} // namespace cryptoapi
