// Operations of other subsystems that the shell's start-up calls, in the order it calls them.
#pragma once
#include "apiassist/api_data.h" // api_init_catalogue
#include "platform/text.h"
#include "regexjson/page/regex_page.h" // regex_page_init_thread_entry
#include "script/js_editor.h"          // js_setup_main_editor
#include "script/page/js_tools.h"      // js_module_init
#include "shell/skins.h"               // apply_skin_by_index
#include "web/http_fetch.h"            // http_fetch_winhttp_com
#include "winspy/spy.h"                // spy_fill_window_tree
