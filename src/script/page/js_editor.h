// The six code editors of the JavaScript page: set-up, completion, folding and find.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

// The find's start position, shared by all six editors.
extern int g_js_find_position;

// Highlighting, line numbers, fold margin and markers for JavaScript.
void js_setup_editor(const ui::Unit& editor);
void on_js_editor_tabs_page_changing();
// The character of a char_added event as text: its text, else its code point.
Text js_typed_character(const ui::Event& e);
// Completion in editor n (1 to 6) after the character ch was typed.
void js_editor_char_added(int n, const Text& ch);
// A click in a margin of editor n at document position `position`.
void js_editor_margin_clicked(int n, std::int64_t position);
void on_js_find_clicked();
