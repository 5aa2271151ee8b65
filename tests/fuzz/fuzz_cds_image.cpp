// Reading a code from any image bytes, with the library settings taken from the input.
// links: toolbox_platform_captcha
#include "fuzz_util.h"
#include "platform/captcha/captcha_library.h"
#include "platform/files.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    // A few libraries only: each holds a recognition engine of its own.
    static const int scales[] = {1, 2, 4, 8};
    const int scale_index = in.byte() % 4;
    const int scale = scales[scale_index];
    std::uint8_t threshold = in.byte();
    const int psm = (in.byte() & 1) ? 8 : 7;
    static const std::string path = fuzz_scratch_path("image.cds");
    static int loaded[4][2][2] = {};
    int& h = loaded[scale_index][threshold != 0][psm - 7];
    if (h == 0) {
        files::write_file(path, "CDS 1\nwhitelist=0123456789abc\nscale=" + std::to_string(scale) +
                                    "\nthreshold=" + std::to_string(threshold ? 128 : 0) +
                                    "\npsm=" + std::to_string(psm) + "\n");
        h = LoadCdsFromFile(path, "");
        if (h < 0) return 0;
        SetTimeOut(h, 2000);
    }
    if (h < 0) return 0;
    char result[kCdsResultSize + 8];
    std::memset(result, 0x55, sizeof result);
    if (GetVcodeFromBuffer(h, in.rest.data(), int(in.rest.size()), result) == 1 &&
        std::memchr(result, 0, kCdsResultSize) == nullptr)
        __builtin_trap(); // the code overran the caller's buffer
    return 0;
}
