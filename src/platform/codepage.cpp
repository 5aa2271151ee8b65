#include "platform/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <memory>
#include <mutex>

namespace codepage {
namespace {

const char* icu_name(unsigned cp) {
    switch (cp) {
    case CP_ACP:
    case CP_GBK: return "windows-936-2000";
    case CP_BIG5: return "windows-950-2000";
    case CP_UTF8: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1252: return "windows-1252";
    default: return nullptr;
    }
}

// Writes '?' for every unmappable code point, including the ones ICU would drop silently.
void from_u_question(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                     UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

struct Conv {
    UConverter* c = nullptr;
    ~Conv() { if (c) ucnv_close(c); }
};

UConverter* open(unsigned cp) {
    const char* name = icu_name(cp);
    if (!name) return nullptr;
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &err);
    if (U_FAILURE(err)) return nullptr;
    ucnv_setFallback(c, true);
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, from_u_question, nullptr, nullptr, nullptr, &err);
    return c;
}

} // namespace

std::u16string MultiByteToWideChar(unsigned cp, std::string_view bytes) {
    if (bytes.empty()) return {};
    Conv conv{open(cp)};
    if (!conv.c) return {};
    std::u16string out(bytes.size() * 2 + 4, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(conv.c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes.data(),
                              int32_t(bytes.size()), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

std::string WideCharToMultiByte(unsigned cp, std::u16string_view wide) {
    if (wide.empty()) return {};
    Conv conv{open(cp)};
    if (!conv.c) return {};
    std::string out(wide.size() * 4 + 4, '\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(conv.c, out.data(), int32_t(out.size()),
                                reinterpret_cast<const UChar*>(wide.data()), int32_t(wide.size()), &err);
    if (U_FAILURE(err) && err != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(n);
    return out;
}

std::string gbk_to_utf8(std::string_view gbk) { return WideCharToMultiByte(CP_UTF8, MultiByteToWideChar(CP_GBK, gbk)); }
Text utf8_to_gbk(std::string_view utf8) { return WideCharToMultiByte(CP_GBK, MultiByteToWideChar(CP_UTF8, utf8)); }

} // namespace codepage
