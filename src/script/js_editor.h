// The code editors of the JavaScript page, as the shell and the regular-expression page call them.
#pragma once
#include "platform/text.h"

// Sets up 代码编辑框1 for JavaScript and shows the beautified sample script in it.
void js_setup_main_editor(const Text& sample);
// Fills the completion words from "JavaScript.txt" in the configuration folder, writing the
// default words there first when the file is missing. Safe on any thread.
void js_load_word_list();
