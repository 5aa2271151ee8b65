#include "web/translate.h"
#include "codec/converters.h"
#include "codec/digests.h"
#include "codec/escapes.h"
#include "platform/settings.h"
#include "script/script_engine.h"
#include "web/http_fetch.h"

#include <chrono>
#include <ctime>

bool translate_starts_with_letter(const Text& text) {
    if (text.empty()) return false;
    unsigned char c = static_cast<unsigned char>(text[0]);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

Text translate_unix_timestamp(bool ten_digits) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    // The local date-time read as if it were UTC, less the base 1970-01-01 08:00:00.
    long long seconds = static_cast<long long>(timegm(&local)) - 8 * 3600;
    Text millis = std::to_string(ms);
    millis.insert(0, 3 - millis.size(), '0');
    Text stamp = std::to_string(seconds) + millis;
    return ten_digits ? stamp.substr(0, 10) : stamp;
}

Text translate_google_url(const Text& text, const Text& source, const Text& target, const Text& token) {
    // The text is percent-encoded: raw, a blank would end the request line and a "&" or "#" in
    // it would cut the query.
    return settings::get("translate_host_1") + "/translate_a/single?client=t&sl=" + source + "&tl=" + target +
           "&hl=" + source +
           "&dt=at&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&ie=UTF-8&oe=UTF-8&source=btn&ssel=3&"
           "tsel=3&kc=0&tk=" +
           token + "&q=" + enc_url_encode(text, true, true);
}

Text translate_google(const Text& text, Text* source, Text* target) {
    ScriptEngine engine;
    bool english = translate_starts_with_letter(text);
    Text sl = english ? "en" : "zh-CN", tl = english ? "zh-CN" : "en";
    if (source) *source = sl;
    if (target) *target = tl;
    engine.execute_statement(translate_token_script());
    Text token = engine.run("tk", text);
    ByteSet bytes;
    http_fetch_winhttp_api(translate_google_url(text, sl, tl, token), 0, {}, nullptr, nullptr, {}, nullptr,
                           false, {}, {}, {}, {}, {}, 0, nullptr, nullptr, &bytes);
    Text reply = enc_utf8_bytes_to_ansi(bytes);
    return text_between(reply, "\"", "\"", 0, true);
}

Text translate_signed_url(const Text& text, const Text& salt) {
    Text app_id = settings::get("translate_app_id");
    Text sign =
        hash_md5_hex(to_bytes(app_id + enc_gbk_to_utf8(text) + salt + settings::get("translate_secret_key")));
    Text q;
    for (char c : enc_url_encode(text, true, true))
        if (c != ' ') q += c;
    Text to = translate_starts_with_letter(text) ? "zh" : "en";
    return settings::get("translate_host_2") + "/api/trans/vip/translate?q=" + q + "&from=auto&to=" + to +
           "&appid=" + app_id + "&salt=" + salt + "&sign=" + sign;
}

Text translate_signed(const Text& text) {
    Text url = translate_signed_url(text, translate_unix_timestamp(true));
    Text reply = bytes_as_text(http_fetch_winhttp_com(url));
    return enc_js_unescape(text_between(reply, "\"dst\":\"", "\"}]}"));
}
