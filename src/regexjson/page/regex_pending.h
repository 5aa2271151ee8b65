// Calls of the page into work that other parts of the system bring: the common-pattern tree
// over "date.mdb", the JavaScript word list, the shell's open-a-document call. Each is a
// stand-in here until its owner's routine lands; the page calls them where the real ones go.
#pragma once
#include "platform/text.h"

// PENDING (common-pattern tree): keeps `外部数据库1` as the page's database and opens the file.
void regex_pending_open_pattern_database(const Text& mdb_path);
// PENDING (common-pattern tree): fills the first level of `树型框1` (parent number "0").
void regex_pending_fill_tree_children(const Text& parent_number);
// PENDING (JavaScript completion): loads the word list of the code editors.
void regex_pending_js_load_word_list();
// PENDING (shell): ShellExecuteA(0, "open", url, "", "", 1); the result is not examined.
void regex_pending_shell_open(const Text& url);
