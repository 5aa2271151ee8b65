// Module initialisers of the shell, the process heap, the self-update finish and the command line.
#pragma once
#include "platform/text.h"

#include <vector>

int shell_module_init();
void shell_module_init_body();
int init_process_heap();
void init_process_heap_body();

// A page of the maker's web site (the setting "maker_site", however written) over HTTPS;
// `path` begins with "/".
Text shell_maker_page(const Text& path);

// The product's program file name in the run directory.
Text shell_product_file_name();
// Finishes a self-update: deletes the product's file in `run_dir` and renames the running
// program `program_file` (a file name in `run_dir`) to it. Nothing happens when the program
// already runs under the product's name.
void shell_finish_self_update(const Text& run_dir, const Text& program_file);

// The arguments after the program name, as GBK texts; an argument in double quotes comes
// through whole, without its quotes.
std::vector<Text> shell_command_line_args(int argc, char** argv);
// The same from one command-line text (program name first, blanks between arguments).
std::vector<Text> shell_split_command_line(const Text& line);
