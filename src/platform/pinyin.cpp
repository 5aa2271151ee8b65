/*
 * Converts the first GBK character to Unicode, lets only Han script through and romanises it with
 * one ICU transliterator, built on first need and shared by all callers.
 */
#include "platform/pinyin.h"
#include "platform/codepage.h"

#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace pinyin {

Text first_reading(const Text& gbk) {
    if (gbk.empty()) return {};
    // One character: a lead byte takes its trail byte with it.
    std::size_t n = static_cast<unsigned char>(gbk[0]) >= 0x81 && gbk.size() >= 2 ? 2 : 1;
    icu::UnicodeString ch = icu::UnicodeString::fromUTF8(codepage::gbk_to_utf8(gbk.substr(0, n)));
    if (ch.length() == 0) return {};
    UErrorCode err = U_ZERO_ERROR;
    // Without this check other characters would pass through the transliterator, so "A" would come
    // back as "a".
    if (uscript_getScript(ch.char32At(0), &err) != USCRIPT_HAN || U_FAILURE(err)) return {};
    static std::mutex mutex;
    static std::unique_ptr<icu::Transliterator> to_latin;
    // Held until return, so it covers the transliteration as well as the creation.
    std::lock_guard lock(mutex);
    if (!to_latin) {
        err = U_ZERO_ERROR;
        to_latin.reset(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, err));
        // A failed creation leaves the pointer null, so the next call tries again.
        if (U_FAILURE(err)) to_latin.reset();
        if (!to_latin) return {};
    }
    to_latin->transliterate(ch);
    std::string out;
    ch.toUTF8String(out);
    return out;
}

} // namespace pinyin
