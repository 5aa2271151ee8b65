#include "web/tts.h"
#include "codec/digests.h"
#include "codec/escapes.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/mci/mci.h"
#include "platform/pinyin.h"
#include "platform/settings.h"
#include "web/http_fetch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace {

constexpr char kSeparator = '/';

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

Text trim_blanks(const Text& t) {
    std::size_t b = 0, e = t.size();
    while (b < e && is_blank(t[b]))
        ++b;
    while (e > b && is_blank(t[e - 1]))
        --e;
    return t.substr(b, e - b);
}

// A file name made of the spoken text: a separator in it would lead the copy out of the folder.
// GBK trail bytes are never '/', so the bytes are replaced as they are.
Text file_name_of(const Text& text) {
    Text name = text;
    for (char& c : name)
        if (c == kSeparator || c == '\0') c = '_';
    return name;
}

// A cache file is usable when it holds bytes: an empty one is a failed download of an earlier run.
bool usable_cache(const Text& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(files::to_native(file), ec);
    return !ec && size > 0;
}

std::uint32_t timestamp_counter() {
#if defined(__x86_64__) || defined(__i386__)
    return std::uint32_t(__rdtsc());
#else
    return std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

} // namespace

bool tts_is_directory(const Text& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(files::to_native(path), ec);
}

Text tts_temp_folder() {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (ec || dir.empty()) dir = "/tmp";
    Text folder = files::from_native(dir);
    if (folder.back() != kSeparator) folder += kSeparator;
    return folder;
}

bool tts_file_exists(const Text& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(files::to_native(path), ec);
}

bool tts_copy_file(const Text& source, const Text& destination, bool fail_if_exists) {
    std::error_code ec;
    auto options = fail_if_exists ? std::filesystem::copy_options::none
                                  : std::filesystem::copy_options::overwrite_existing;
    return std::filesystem::copy_file(files::to_native(source), files::to_native(destination), options, ec) &&
           !ec;
}

std::int64_t tts_random_int(std::int64_t minimum, std::int64_t maximum) {
    if (maximum == 0) maximum = 0x7FFFFFFF;
    std::uint32_t x = timestamp_counter() * 0x343FDu + 0x269EC3u;
    std::uint32_t r = (x >> 16) & 0x7FFF;
    std::uint32_t span = std::uint32_t(maximum - minimum + 1);
    return minimum + (span == 0 ? r : r % span);
}

Text tts_random_alias(int count, bool pinyin) {
    Text alias;
    for (int i = 0; i < count; ++i) {
        std::int64_t first = tts_random_int(38, 80), second = tts_random_int(38, 80);
        Text ch{char(256 - first), char(256 - second)};
        alias += pinyin ? pinyin::first_reading(ch) : ch;
    }
    return alias;
}

bool tts_play_file(const Text& file, const Text& alias) {
    mci::mciSendStringA("open \"" + file + "\" alias " + alias, nullptr, 0, 0);
    return mci::mciSendStringA("play " + alias, nullptr, 0, 0) == 0;
}

Text tts_cache_file(const ByteSet& source) {
    return tts_temp_folder() + hash_md5_hex(source) + ".mp3";
}

Text tts_service_url(const Text& text, bool first_service) {
    Text encoded = enc_url_encode(text, false, true);
    if (first_service) return settings::get("tts_host_1") + "/text2audio?lan=zh&ie=UTF-8&text=" + encoded;
    return settings::get("tts_host_2") +
           "/V2/Http.svc/Speak?language=zh-CN&appid=" + settings::get("tts_app_id") + "&text=" + encoded +
           "&format=audio/mp3&options=MaxQuality";
}

void tts_speak_text(const Text& text, bool first_service, const ByteSet& audio, const Text& audio_file,
                    const Text& folder) {
    Text file;
    Text dir;
    if (tts_is_directory(folder)) {
        dir = folder;
        if (dir.back() != kSeparator) dir += kSeparator;
    }
    if (!trim_blanks(text).empty()) {
        file = tts_cache_file(to_bytes(text));
        ByteSet downloaded;
        if (!usable_cache(file)) {
            downloaded = http_fetch_wininet(tts_service_url(text, first_service));
            // An empty answer is a failed request: caching it would silence this text for good.
            if (!downloaded.empty()) files::write_file(file, downloaded);
        }
        if (!dir.empty()) {
            Text copy = dir + file_name_of(text) + ".mp3";
            if (downloaded.empty()) {
                if (usable_cache(file)) tts_copy_file(file, copy, false);
            } else {
                files::write_file(copy, downloaded);
            }
        }
    } else if (!audio.empty()) {
        file = tts_cache_file(audio);
        if (!tts_file_exists(file)) files::write_file(file, audio);
        if (!dir.empty()) files::write_file(dir + "音频数据.mp3"_gbk, audio);
    } else if (tts_file_exists(audio_file)) {
        file = audio_file;
    }
    if (tts_file_exists(file)) tts_play_file(file, tts_random_alias(10));
}
