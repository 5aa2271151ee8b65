// The code generators of the "正则调试" page: 超级按钮_生成 (module class, all matches, quote
// handling asked in a message box) and 超级按钮_生成代码 (the template of the two choice boxes),
// and 超级按钮_复制.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

// The page's held code text: what 超级按钮_复制 puts on the clipboard (UI thread only).
extern Text g_regex_copy_text;

int on_regex_generate_clicked(ui::Event& e);
int on_regex_generate_code_clicked(ui::Event& e);
int on_regex_copy_code_clicked(ui::Event& e);
// Shows generated text in 编辑框2 and holds it for 超级按钮_复制.
void regex_show_generated_code(const Text& code);
