// The common-pattern tree `树型框1` of the "正则调试" page: one level loaded at a time from
// "date.mdb", a "..." placeholder under each branch until it is first expanded, the chosen
// item's hint in `编辑框_语法提示`.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

// Registers the tree's and the code generator's fragment and handlers with the UI runtime.
void register_regex_extra();

// Adds one level under `parent_item` (-1 for the top) from the records whose 上级编号 is `number`.
void regex_fill_tree_children(const Text& number, int parent_item, ui::Unit tree);
int on_regex_tree_item_expanding(ui::Event& e);
int on_regex_tree_item_selected(ui::Event& e);
