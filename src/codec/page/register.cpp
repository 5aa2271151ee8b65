#include "codec/page/register.h"

#include "codec/page/cipher_page.h"
#include "codec/page/codec_page.h"
#include "platform/embedded.h"
#include "ui/runtime.h"

void register_codec_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(codec_page_json));
    ui::register_fragment("main", TOOLBOX_EMBEDDED(cipher_page_json));
    register_codec_page_handlers();
    register_cipher_page_handlers();
}
