// Values that are ours to choose (the maker's site, service hosts and their keys, ...).
// Defaults live in settings.cpp and nowhere else; the user overrides any of them in the
// section "设置" of "config.ini" in the configuration folder.
#pragma once
#include "platform/text.h"

namespace settings {

// Returns the user's value for `key`, else the built-in default, else empty text.
Text get(const char* key);
// Tests and the program's start can point the lookup at another file (GBK path).
void set_override_file(const Text& path);

} // namespace settings
