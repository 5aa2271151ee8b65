// Files and folders. Paths are Text (GBK) as the system passes them; they are converted to the
// file system's UTF-8 here and nowhere else.
#pragma once
#include "platform/text.h"

#include <optional>
#include <string>

namespace files {

std::string to_native(const Text& path);   // GBK path -> UTF-8 path for the OS
Text from_native(const std::string& path); // UTF-8 path -> GBK

Text run_directory();          // the folder that holds the program, without a trailing '/'
Text program_file_name();      // the running program's file name, without its folder
Text config_directory();       // run_directory() + "/墨舟编程助手配置文件夹"
Text config_path(const Text& name); // a file in the configuration folder
// Tests and the build point the run directory elsewhere with this.
void set_run_directory(const Text& dir);

std::optional<ByteSet> read_file(const Text& path);
bool write_file(const Text& path, const ByteSet& data);
bool write_file(const Text& path, std::string_view data);
bool file_exists(const Text& path);
bool delete_file(const Text& path);
bool rename_file(const Text& from, const Text& to);
bool make_directory(const Text& path);

} // namespace files

// The shell's two small file routines (DeleteFileA and the runtime's rename).
bool shell_delete_file(const Text& path);
bool shell_rename_file(const Text& old_path, const Text& new_path);
