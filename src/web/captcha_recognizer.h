// CaptchaRecognizer: the captcha library's calls as one object, and the page's globals.
#pragma once
#include "platform/text.h"

#include <memory>

class CaptchaRecognizer {
  public:
    // Loads a recognition library (".cds"); its handle, or -1.
    int load_library(const Text& file, const Text& password);
    // Downloads the URL (a plain GET), hands the bytes to `image` when given, and reads them.
    Text recognize_url(const Text& url, ByteSet* image = nullptr, int library = 0);
    Text recognize_file(const Text& file, int library = 0);
    Text recognize_bytes(const ByteSet& bytes, int library = 0);
    void free_libraries();
    bool set_timeout(int first, int second);
    Text recognize_window(int first, int second, int third, int fourth);
};

// Made at start-up; the page's handlers call the library through it.
extern std::unique_ptr<CaptchaRecognizer> g_captcha_recognizer;
extern int g_captcha_library;   // handle of the last load (-1 after a failed one)
extern int g_captcha_last_ms;   // milliseconds of the last recognition
extern int g_captcha_total_ms;  // sum over all marked recognitions
extern int g_captcha_count;     // marks, right or wrong
extern int g_captcha_successes; // marks "right"
