/*
 * Hashes data and converts Base64 through Nettle behind the Windows calling forms. A caller
 * acquires a context, creates a hash under it, feeds data and then reads the value; it holds only
 * numbers, while the objects live in one registry behind one mutex. The Base64 calls use neither
 * handles nor the registry. Apart from GetLastError, each public call returns through fail or
 * succeed, so the thread's last error describes its latest call.
 */
#include "platform/cryptoapi/cryptoapi.h"

#include <nettle/base64.h>
#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace cryptoapi {
namespace {

thread_local DWORD t_last_error = ERROR_SUCCESS;

BOOL fail(DWORD code) {
    t_last_error = code;
    return 0;
}
// Clears the error as well, so a code left by a failed call does not outlive a later success.
BOOL succeed() {
    t_last_error = ERROR_SUCCESS;
    return 1;
}

const nettle_hash* hash_of(ALG_ID alg) {
    switch (alg) {
    case CALG_MD2:
        return &nettle_md2;
    case CALG_MD4:
        return &nettle_md4;
    case CALG_MD5:
        return &nettle_md5;
    case CALG_SHA1:
        return &nettle_sha1;
    default:
        return nullptr;
    }
}

// One running hash. ctx is raw storage of the size Nettle's descriptor asks for, since each
// algorithm has its own context struct. value is filled when the digest is first read, and
// finished then bars more data; the longest digest offered is SHA-1's 20 bytes.
struct HashObject {
    ALG_ID alg = 0;
    const nettle_hash* meta = nullptr;
    std::unique_ptr<std::uint8_t[]> ctx;
    std::uint8_t value[64] = {};
    bool finished = false;
};

// Handles are numbers handed out here; a stale or foreign handle is refused, never dereferenced.
struct Registry {
    std::mutex mutex;
    // One counter numbers contexts and hashes alike, so a context handle passed as a hash is not
    // found. Starting at 1 keeps 0 from being a handle.
    std::uintptr_t next = 1;
    std::unordered_map<std::uintptr_t, int> contexts; // handle -> reference count
    std::unordered_map<std::uintptr_t, std::unique_ptr<HashObject>> hashes;
};
Registry& registry() {
    static Registry r;
    return r;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

DWORD GetLastError() {
    return t_last_error;
}

BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD prov_type,
                          DWORD flags) {
    if (!prov) return fail(ERROR_INVALID_PARAMETER);
    if (prov_type != PROV_RSA_FULL) return fail(NTE_BAD_TYPE);
    if ((container && *container) || (provider && *provider)) return fail(NTE_BAD_UID);
    if (flags != 0 && flags != CRYPT_VERIFYCONTEXT) return fail(ERROR_INVALID_PARAMETER);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::uintptr_t h = r.next++;
    r.contexts[h] = 1;
    *prov = h;
    return succeed();
}

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.contexts.erase(prov) == 0) return fail(ERROR_INVALID_PARAMETER);
    return succeed();
}

// The hash object is built before the lock is taken, as no other thread can reach it yet. The
// context is looked up only here: the hash keeps no link to it and stays usable after the context
// is released.
BOOL CryptCreateHash(HCRYPTPROV prov, ALG_ID alg, HCRYPTKEY key, DWORD flags, HCRYPTHASH* hash) {
    if (!hash) return fail(ERROR_INVALID_PARAMETER);
    const nettle_hash* meta = hash_of(alg);
    if (!meta) return fail(NTE_BAD_ALGID);
    if (key != 0 || flags != 0) return fail(ERROR_INVALID_PARAMETER);
    auto obj = std::make_unique<HashObject>();
    obj->alg = alg;
    obj->meta = meta;
    obj->ctx.reset(new (std::nothrow) std::uint8_t[meta->context_size]);
    if (!obj->ctx) return fail(ERROR_INVALID_PARAMETER);
    meta->init(obj->ctx.get());
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.contexts.count(prov)) return fail(ERROR_INVALID_PARAMETER);
    std::uintptr_t h = r.next++;
    r.hashes[h] = std::move(obj);
    *hash = h;
    return succeed();
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD len, DWORD flags) {
    if (len != 0 && !data) return fail(ERROR_INVALID_PARAMETER);
    auto& r = registry();
    // Held through the update, so that another thread cannot destroy or finish this hash
    // meanwhile.
    std::lock_guard lock(r.mutex);
    auto it = r.hashes.find(hash);
    if (it == r.hashes.end()) return fail(NTE_BAD_HASH);
    HashObject& o = *it->second;
    if (o.finished) return fail(NTE_BAD_HASH_STATE);
    if (len) o.meta->update(o.ctx.get(), len, data);
    return succeed();
}

BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* len, DWORD flags) {
    if (!len) return fail(ERROR_INVALID_PARAMETER);
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.hashes.find(hash);
    if (it == r.hashes.end()) return fail(NTE_BAD_HASH);
    HashObject& o = *it->second;
    std::uint8_t word[4];
    const std::uint8_t* src = nullptr;
    DWORD size = 0;
    switch (param) {
    case HP_ALGID:
    case HP_HASHSIZE: {
        DWORD v = param == HP_ALGID ? o.alg : o.meta->digest_size;
        std::memcpy(word, &v, 4);
        src = word;
        size = 4;
        break;
    }
    case HP_HASHVAL:
        size = o.meta->digest_size;
        // Nettle's digest call resets the context, so a second one would give the hash of no data;
        // the value is taken once and served from o.value afterwards. A size query, or an MD5 read
        // with room for 10 bytes, reports 16 and leaves the hash open for more data.
        if (data && *len >= size && !o.finished) {
            o.meta->digest(o.ctx.get(), size, o.value);
            o.finished = true;
        }
        src = o.value;
        break;
    default:
        return fail(NTE_BAD_TYPE);
    }
    if (!data) {
        *len = size;
        return succeed();
    }
    if (*len < size) {
        *len = size;
        return fail(ERROR_MORE_DATA);
    }
    std::memcpy(data, src, size);
    *len = size;
    return succeed();
}

BOOL CryptDestroyHash(HCRYPTHASH hash) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.hashes.erase(hash) == 0) return fail(NTE_BAD_HASH);
    return succeed();
}

BOOL CryptBinaryToStringA(const BYTE* data, DWORD len, DWORD flags, char* out, DWORD* out_len) {
    if (!out_len || (len != 0 && !data)) return fail(ERROR_INVALID_PARAMETER);
    if ((flags & 0xFFFF) != CRYPT_STRING_BASE64) return fail(ERROR_INVALID_PARAMETER);
    const bool crlf = (flags & CRYPT_STRING_NOCRLF) == 0;
    std::string raw(BASE64_ENCODE_RAW_LENGTH(std::size_t(len)), '\0');
    if (len) base64_encode_raw(reinterpret_cast<char*>(raw.data()), len, data);
    std::string text;
    if (crlf) {
        // The last line gets its CR LF too, full or not: 50 bytes encode to 68 characters, cut
        // into 64 and 4, which makes 72 with the line ends and 73 with the zero. Empty input gives
        // no line at all.
        for (std::size_t i = 0; i < raw.size(); i += 64) {
            text.append(raw, i, 64);
            text += "\r\n";
        }
    } else {
        text = std::move(raw);
    }
    const DWORD need = DWORD(text.size() + 1);
    if (!out) {
        *out_len = need;
        return succeed();
    }
    if (*out_len < need) {
        *out_len = need;
        return fail(ERROR_MORE_DATA);
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    *out_len = DWORD(text.size());
    return succeed();
}

BOOL CryptStringToBinaryA(const char* text, DWORD len, DWORD flags, BYTE* out, DWORD* out_len, DWORD* skip,
                          DWORD* used_flags) {
    if (!text || !out_len) return fail(ERROR_INVALID_PARAMETER);
    if (flags != CRYPT_STRING_BASE64) return fail(ERROR_INVALID_PARAMETER);
    std::size_t n = len ? len : std::strlen(text);
    std::string clean;
    clean.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!blank(text[i])) clean += text[i];
    std::string bytes(BASE64_DECODE_LENGTH(clean.size()) + 1, '\0');
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t got = bytes.size();
    // The final step refuses text that stops inside a group: "QQ==" gives one byte, while "QQ"
    // leaves bits pending and fails. Decoding comes before the look at out, so a size query
    // rejects bad text too.
    if (!base64_decode_update(&ctx, &got, reinterpret_cast<std::uint8_t*>(bytes.data()), clean.size(),
                              clean.data()) ||
        !base64_decode_final(&ctx))
        return fail(ERROR_INVALID_DATA);
    if (skip) *skip = 0;
    if (used_flags) *used_flags = CRYPT_STRING_BASE64;
    if (!out) {
        *out_len = DWORD(got);
        return succeed();
    }
    if (*out_len < got) {
        *out_len = DWORD(got);
        return fail(ERROR_MORE_DATA);
    }
    std::memcpy(out, bytes.data(), got);
    *out_len = DWORD(got);
    return succeed();
}

} // namespace cryptoapi
