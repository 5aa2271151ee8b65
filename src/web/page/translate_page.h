// The "中英翻译" page: translation through the chosen service, paste, clear, swap, copy and
// reading the translation aloud.
#pragma once
#include "ui/runtime.h"

// Registers the page's template fragment and handlers with the UI runtime.
void register_translate_page();

int on_translate_clicked(ui::Event& e);
int on_translate_paste_clicked(ui::Event& e);
int on_translate_clear_clicked(ui::Event& e);
int on_translate_swap_clicked(ui::Event& e);
int on_translate_copy_clicked(ui::Event& e);
int on_translate_speak_clicked(ui::Event& e);
