// The "正则调试" page: pattern, options, source text (typed, a local file or a fetched page),
// the match thread filling the result list, replace, find, and the page's start-up thread.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

#include <atomic>

// Registers the page's template fragment and handlers with the UI runtime.
void register_regex_page();

// True once a fetched page's source is in 编辑框_源文本; false again when the box is emptied.
extern std::atomic<bool> g_source_from_url;
// Counts the page's worker threads (match and fetch) that have finished, for those who wait on them.
extern std::atomic<int> g_regex_threads_done;

// Settings of the page: section "正则调试" of "config.ini" in the configuration folder.
Text regex_read_setting(const Text& key);
void regex_write_setting(const Text& key, const Text& value);
void regex_save_settings();

// Started by the shell's start-up timer.
void regex_page_init_thread_entry();
void regex_page_init_thread();

int on_regex_match_clicked(ui::Event& e);
void regex_match_thread_entry();
void regex_match_thread();
int on_regex_replace_clicked(ui::Event& e);
int on_regex_web_url_clicked(ui::Event& e);
int on_input_panel_confirm_clicked(ui::Event& e);
int on_input_panel_cancel_clicked(ui::Event& e);
int on_input_panel_key_up(ui::Event& e);
int on_regex_tutorial_clicked(ui::Event& e);

// CreateThread as the page calls it: runs routine(parameter) on a new thread; returns a handle
// number and writes a thread id, neither of which the page uses.
using NativeThreadRoutine = void (*)(int parameter);
int start_native_thread(NativeThreadRoutine routine, int parameter, int* thread_id);
void regex_fetch_source_thread_entry(int parameter);
void regex_fetch_source_thread();
// The URL as the fetch thread reads it: "http://" in front unless it names http or https already.
Text regex_complete_url(const Text& url);

int on_regex_local_file_clicked(ui::Event& e);
int on_regex_find_clicked(ui::Event& e);
int on_regex_find_key_up(ui::Event& e);
int on_regex_source_key_down(ui::Event& e);
int on_regex_source_changed(ui::Event& e);
int on_regex_gbk_clicked(ui::Event& e);
int on_regex_utf8_clicked(ui::Event& e);

ByteSet regex_text_to_utf8_bytes(const Text& text);
