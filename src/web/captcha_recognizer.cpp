#include "web/captcha_recognizer.h"

#include "platform/captcha/captcha_library.h"
#include "platform/http/plain_read.h"
#include "script/script_engine.h"

std::unique_ptr<CaptchaRecognizer> g_captcha_recognizer;
int g_captcha_library = 0;
int g_captcha_last_ms = 0;
int g_captcha_total_ms = 0;
int g_captcha_count = 0;
int g_captcha_successes = 0;

namespace {

// Every recognising call runs inside a COM apartment, left again before it returns.
struct Apartment {
    Apartment() { com_initialize(); }
    ~Apartment() { com_uninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

// The library's result buffer: 32 blanks (and the text's closing zero); read up to its first
// zero byte when the call succeeded.
template <class Call> Text with_result_buffer(Call call) {
    Text buffer(kCdsResultSize, ' ');
    if (call(buffer.data()) != 1) return {};
    return buffer.substr(0, buffer.find('\0'));
}

Text read_bytes(const ByteSet& bytes, int library) {
    return with_result_buffer(
        [&](char* result) { return GetVcodeFromBuffer(library, bytes.data(), int(bytes.size()), result); });
}

} // namespace

int CaptchaRecognizer::load_library(const Text& file, const Text& password) {
    return LoadCdsFromFile(file, password);
}

Text CaptchaRecognizer::recognize_url(const Text& url, ByteSet* image, int library) {
    Apartment apartment;
    ByteSet bytes = http_plain_read(url);
    if (image) *image = bytes;
    return read_bytes(bytes, library);
}

Text CaptchaRecognizer::recognize_file(const Text& file, int library) {
    Apartment apartment;
    return with_result_buffer([&](char* result) { return GetVcodeFromFile(library, file, result); });
}

Text CaptchaRecognizer::recognize_bytes(const ByteSet& bytes, int library) {
    Apartment apartment;
    return read_bytes(bytes, library);
}

void CaptchaRecognizer::free_libraries() {
    FreeAllCdsFile();
}

bool CaptchaRecognizer::set_timeout(int first, int second) {
    return SetTimeOut(first, second) == 1;
}

Text CaptchaRecognizer::recognize_window(int first, int second, int third, int fourth) {
    Apartment apartment;
    return with_result_buffer(
        [&](char* result) { return GetVcodeFromHWND(first, second, third, result, fourth); });
}
