#include "codec/page/register.h"

void register_codec_page() {}
