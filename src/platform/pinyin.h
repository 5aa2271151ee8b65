// The pinyin lookup of the platform's text functions.
#pragma once
#include "platform/text.h"

namespace pinyin {

// The first reading of the text's first character, lower case without tone marks ("中" ->
// "zhong"); empty when that character is not a Chinese character.
Text first_reading(const Text& gbk);

} // namespace pinyin
