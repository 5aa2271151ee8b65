// Registry stand-in for the file-type keys the program writes, kept in the user's own XDG
// folders. HKEY_CLASSES_ROOT "." + extension is the class default of the extension's MIME type
// (Default Applications of applications/mimeapps.list in the data folder, which lookups read
// after the user's choices); writing it also makes it the user's default where the user has
// none. A program id's keys live in its .desktop entry in applications/. HKEY_CURRENT_USER's
// Explorer "FileExts" items are the user's own choices in the config folder's mimeapps.list.
// A path ending in "\" names the key's default value. Nothing throws.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <optional>

namespace registry {

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;

// The value, or nothing when the key or value does not exist (or is not one we keep).
std::optional<Text> read_value(HKEY root, const Text& path);
// False when the path is not one we keep or the file cannot be written.
bool write_value(HKEY root, const Text& path, const Text& value);
// Deletes a key or value; false when there was nothing to delete or it cannot be written.
bool delete_item(HKEY root, const Text& path);

// The MIME type of a file extension without its dot ("js"); empty when unknown.
Text mime_type_of_extension(const Text& extension);
// A Windows open command ("program \"%1\"", the program quoted or not) as a desktop entry's
// Exec line: the program quoted, "%f" for the file.
Text exec_line_of_command(const Text& command);

} // namespace registry
