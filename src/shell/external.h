// Operations of other subsystems that the shell's start-up calls, in the order it calls them.
// external.cpp holds weak placeholder bodies (they do nothing and return empty values); the
// subsystem that owns each one defines it, and its definition wins once it is linked in.
#pragma once
#include "platform/text.h"

void js_module_init();               // script subsystem's module initialiser (does nothing)
void apply_skin_by_index(int index); // skins: 1 to 38 apply that skin
// One GET of `url` over the WinHttp COM object, every other argument at its default; the body.
ByteSet http_fetch_winhttp_com(const Text& url);
void js_setup_main_editor(const Text& sample); // sets up 代码编辑框1 and shows the sample script
void shell_startup_thread();                   // start-up thread body: welcome lines, change log, ...
void api_init_catalogue();                     // API catalogue, routine database, API tree and index
void spy_fill_window_tree();                   // the window tree of the window spy page
void regex_page_init_thread_entry();           // the regular-expression page's start-up thread
