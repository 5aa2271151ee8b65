// The script tools of the JavaScript page: formatter, unpacker, skeleton, browser run, files,
// web address, clipboard and the drop on the first editor.
#pragma once
#include "platform/text.h"

#include <functional>

void on_js_format_clicked();
void on_js_compress_clicked();
void on_js_eval_decode_clicked();
void on_js_create_function_clicked();
void on_js_clear_clicked();
void on_js_run_browser_clicked();
void on_js_import_file_clicked();
void on_js_export_file_clicked();
void on_js_read_url_clicked();
void on_js_copy_clicked();
void on_js_files_dropped(const Text& path);
// The subsystem's module initialiser; there is nothing to set up.
void js_module_init();

// The page run in the browser: the code and the call put into the page template.
Text js_browser_page(const Text& code, const Text& call);
// Opens a file with the desktop's web browser (xdg-open, the path as its one argument).
void js_open_in_browser(const Text& path);
// Tests replace the opener so that no browser starts; an empty function restores it.
void js_set_browser_opener(std::function<void(const Text& path)> opener);
