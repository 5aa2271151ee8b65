#include "platform/captcha/captcha_library.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <leptonica/allheaders.h>
#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace {

using codepage::utf8_to_gbk;

constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr std::string_view kMagic = "CDS 1";
constexpr std::string_view kPasswordScheme = "pbkdf2-sha256";
constexpr std::size_t kDigestSize = 32;

struct Settings {
    std::string whitelist; // UTF-8, as Tesseract takes it
    int length = 0;
    int psm = 7;
    int threshold = 0;
    int scale = 1;
    std::string password; // the "password=" value, empty when the library has none
};

struct Library {
    Settings settings;
    int timeout_ms = 0;
    tesseract::TessBaseAPI api;
};

struct PixFree {
    void operator()(PIX* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<PIX, PixFree>;

std::mutex g_mutex; // the table and every Tesseract call
std::map<int, std::unique_ptr<Library>> g_libraries;
int g_next_handle = 1;
thread_local Text g_last_error;

int fail(const char* utf8_message) {
    g_last_error = utf8_to_gbk(utf8_message);
    return 0;
}

std::optional<int> parse_int(std::string_view s, int lo, int hi) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::string hex(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::optional<std::string> unhex(std::string_view s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
        if (ec != std::errc() || end != s.data() + i + 2) return std::nullopt;
        out += char(v);
    }
    return out;
}

std::string pbkdf2(const Text& password, std::string_view salt, int iterations) {
    std::uint8_t digest[kDigestSize];
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()),
                       unsigned(iterations), salt.size(), reinterpret_cast<const std::uint8_t*>(salt.data()),
                       kDigestSize, digest);
    return std::string(reinterpret_cast<const char*>(digest), kDigestSize);
}

// "pbkdf2-sha256$iterations$salt$digest" -> {iterations, salt, digest}.
struct Verifier {
    int iterations = 0;
    std::string salt, digest;
};
std::optional<Verifier> parse_verifier(std::string_view v) {
    std::string_view parts[4];
    for (int i = 0; i < 4; ++i) {
        std::size_t at = i < 3 ? v.find('$') : v.size();
        if (at == std::string_view::npos) return std::nullopt;
        parts[i] = v.substr(0, at);
        v.remove_prefix(i < 3 ? at + 1 : at);
    }
    if (parts[0] != kPasswordScheme || parts[3].find('$') != std::string_view::npos) return std::nullopt;
    auto iterations = parse_int(parts[1], 1, 10000000);
    auto salt = unhex(parts[2]);
    auto digest = unhex(parts[3]);
    if (!iterations || !salt || salt->empty() || !digest || digest->size() != kDigestSize)
        return std::nullopt;
    return Verifier{*iterations, *salt, *digest};
}

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Reads a library file's text; a message in `error` (UTF-8) when it is not one.
std::optional<Settings> parse_cds(std::string_view text, std::string& error) {
    Settings s;
    std::set<std::string> seen;
    bool first = true;
    int line_no = 0;
    while (!text.empty() || first) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            if (line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
            if (line != kMagic) {
                error = "不是识别库文件（首行不是“CDS 1”）";
                return std::nullopt;
            }
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        std::string where = "识别库第" + std::to_string(line_no) + "行";
        if (eq == std::string_view::npos) {
            error = where + "不是“名称=值”";
            return std::nullopt;
        }
        std::string key(line.substr(0, eq));
        std::string_view value = line.substr(eq + 1);
        if (!seen.insert(key).second) {
            error = where + "：“" + key + "”重复";
            return std::nullopt;
        }
        auto number = [&](int lo, int hi, int& out) {
            auto n = parse_int(value, lo, hi);
            if (n) out = *n;
            return n.has_value();
        };
        bool ok = true;
        if (key == "whitelist") {
            for (unsigned char c : value)
                if (c < 0x20 || c == 0x7F) ok = false;
            s.whitelist = value;
            ok = ok && !value.empty() && valid_utf8(value); // Tesseract takes UTF-8
        } else if (key == "length") {
            ok = number(0, kCdsResultSize - 1, s.length);
        } else if (key == "psm") {
            ok = number(0, 13, s.psm);
        } else if (key == "threshold") {
            ok = number(0, 255, s.threshold);
        } else if (key == "scale") {
            ok = number(1, 8, s.scale);
        } else if (key == "password") {
            ok = bool(parse_verifier(value));
            s.password = value;
        } else {
            error = where + "：未知的名称“" + key + "”";
            return std::nullopt;
        }
        if (!ok) {
            error = where + "：“" + key + "”的值无效";
            return std::nullopt;
        }
    }
    if (s.whitelist.empty()) {
        error = "识别库缺少字符表（whitelist）";
        return std::nullopt;
    }
    return s;
}

int utf8_length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts GBK text to at most `max` bytes without splitting a double-byte character.
Text cut_gbk(const Text& t, std::size_t max) {
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t w = static_cast<unsigned char>(t[i]) >= 0x81 && i + 1 < t.size() ? 2 : 1;
        if (i + w > max) break;
        i += w;
    }
    return t.substr(0, i);
}

// Grey, enlarged, framed in white and, when the library says so, cut to black and white.
PixPtr prepare(PIX* decoded, const Settings& s) {
    PixPtr grey(pixConvertTo8(decoded, 0));
    if (!grey) return nullptr;
    if (s.scale > 1) grey.reset(pixScale(grey.get(), float(s.scale), float(s.scale)));
    if (!grey) return nullptr;
    PixPtr framed(pixAddBorder(grey.get(), 10, 255));
    if (!framed || s.threshold == 0) return framed;
    return PixPtr(pixThresholdToBinary(framed.get(), s.threshold));
}

int recognize(Library& lib, const std::uint8_t* data, std::size_t size, char* result) {
    PixPtr decoded(pixReadMem(data, size));
    if (!decoded) return fail("不是可识别的图像数据");
    PixPtr pix = prepare(decoded.get(), lib.settings);
    if (!pix) return fail("图像处理失败");
    lib.api.SetImage(pix.get());
    lib.api.SetSourceResolution(300);
    tesseract::ETEXT_DESC monitor;
    if (lib.timeout_ms > 0) monitor.set_deadline_msecs(lib.timeout_ms);
    int rc = lib.api.Recognize(&monitor);
    bool late = lib.timeout_ms > 0 && monitor.deadline_exceeded();
    std::unique_ptr<char[]> raw(rc == 0 && !late ? lib.api.GetUTF8Text() : nullptr);
    lib.api.Clear();
    if (late) return fail("识别超时");
    if (!raw) return fail("识别失败");
    std::string code;
    for (const char* p = raw.get(); *p; ++p)
        if (!std::strchr(" \t\r\n", *p)) code += *p;
    if (code.empty()) return fail("未读出验证码");
    if (lib.settings.length > 0 && utf8_length(code) != lib.settings.length)
        return fail("读出的验证码长度与识别库不符");
    Text gbk = cut_gbk(utf8_to_gbk(code), kCdsResultSize - 1);
    std::memcpy(result, gbk.data(), gbk.size());
    result[gbk.size()] = 0;
    g_last_error.clear();
    return 1;
}

Library* find(int handle) {
    auto it = g_libraries.find(handle);
    return it == g_libraries.end() ? nullptr : it->second.get();
}

struct Quiet {
    Quiet() { setMsgSeverity(L_SEVERITY_NONE); } // Leptonica's complaints about bad bytes
};

} // namespace

int LoadCdsFromFile(const Text& path, const Text& password) {
    static Quiet quiet;
    auto bytes = files::read_file(path);
    if (!bytes) {
        fail("识别库文件不存在或无法读取");
        return -1;
    }
    if (bytes->size() > kMaxFileSize) {
        fail("识别库文件过大");
        return -1;
    }
    std::string error;
    auto settings =
        parse_cds(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
    if (!settings) {
        fail(error.c_str());
        return -1;
    }
    if (!settings->password.empty()) {
        Verifier v = *parse_verifier(settings->password);
        std::string digest = pbkdf2(password, v.salt, v.iterations);
        if (!memeql_sec(digest.data(), v.digest.data(), kDigestSize)) {
            fail("识别库密码错误");
            return -1;
        }
    }
    auto lib = std::make_unique<Library>();
    lib->settings = *settings;
    std::lock_guard lock(g_mutex);
    if (lib->api.Init(nullptr, "eng") != 0) {
        fail("识别引擎无法启动（缺少 eng.traineddata）");
        return -1;
    }
    // Libraries go before Tesseract's own data cache, which complains about live users at exit.
    // Not FreeAllCdsFile itself: the thread's error text is already gone when exit handlers run.
    static const bool freed_at_exit = (std::atexit([] {
                                           std::lock_guard lock(g_mutex);
                                           g_libraries.clear();
                                       }),
                                       true);
    (void)freed_at_exit;
    lib->api.SetPageSegMode(tesseract::PageSegMode(settings->psm));
    lib->api.SetVariable("tessedit_char_whitelist", settings->whitelist.c_str());
    int handle = g_next_handle++;
    g_libraries[handle] = std::move(lib);
    g_last_error.clear();
    return handle;
}

int GetVcodeFromBuffer(int library, const void* image, int length, char* result) {
    if (!result) return fail("没有结果缓冲区");
    std::lock_guard lock(g_mutex);
    Library* lib = find(library);
    if (!lib) return fail("识别库未载入");
    if (!image || length <= 0) return fail("没有图像数据");
    return recognize(*lib, static_cast<const std::uint8_t*>(image), std::size_t(length), result);
}

int GetVcodeFromFile(int library, const Text& image_path, char* result) {
    auto bytes = files::read_file(image_path);
    if (!bytes) return fail("图像文件不存在或无法读取");
    return GetVcodeFromBuffer(library, bytes->data(), int(bytes->size()), result);
}

int FreeAllCdsFile() {
    std::lock_guard lock(g_mutex);
    g_libraries.clear();
    g_last_error.clear();
    return 1;
}

int SetTimeOut(int library, int milliseconds) {
    std::lock_guard lock(g_mutex);
    Library* lib = find(library);
    if (!lib) return fail("识别库未载入");
    if (milliseconds < 0) return fail("时间不能为负数");
    lib->timeout_ms = milliseconds;
    g_last_error.clear();
    return 1;
}

int GetVcodeFromHWND(int, int, int, char*, int) {
    return fail("不支持从窗口识别");
}

Text CdsLastError() {
    return g_last_error;
}

Text cds_password_line(const Text& password, std::string_view salt, int iterations) {
    std::string digest = pbkdf2(password, salt, iterations);
    return "password=" + std::string(kPasswordScheme) + "$" + std::to_string(iterations) + "$" +
           hex(reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size()) + "$" +
           hex(reinterpret_cast<const std::uint8_t*>(digest.data()), digest.size());
}
