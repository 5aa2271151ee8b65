// The recognition-library (.cds) reader on any file bytes.
// links: toolbox_platform_captcha
#include "fuzz_util.h"
#include "platform/captcha/captcha_library.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    Text password = in.part();
    static const std::string path = fuzz_scratch_path("lib.cds");
    files::write_file(path, in.rest);
    LoadCdsFromFile(path, password);
    CdsLastError();
    FreeAllCdsFile();
    return 0;
}
