// ini files as Windows reads and writes them (GetPrivateProfileStringA / WritePrivateProfileStringA):
// GBK bytes, CR LF lines, section and key names compared without regard to ASCII case,
// values trimmed of blanks on read.
#pragma once
#include "platform/text.h"

namespace ini {

Text read(const Text& file, const Text& section, const Text& key, const Text& default_value = {});
// Writes or replaces one key, creating the file and section as needed; an empty key list
// of a section is kept. Returns false when the file cannot be written.
bool write(const Text& file, const Text& section, const Text& key, const Text& value);

} // namespace ini
