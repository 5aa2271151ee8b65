// The main window's handlers and the shell's page registration.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

#include <functional>
#include <vector>

// Registers the main window's base template and the shell's handlers.
void register_shell_page();

// The command-line arguments after the program name (program_start stores them).
void shell_set_command_line(std::vector<Text> args);
// The name the update window's template registers under (modal; loaded on a Yes to the offer).
constexpr const char* kUpdateWindow = "update";
// The version file on the maker's site (a setting), always over HTTPS.
Text shell_version_file_url();
// The version file's bytes: http_fetch_winhttp_com with every other argument at its default.
ByteSet shell_fetch_version_file();
// Tests fetch the version file their own way; an empty function restores the real fetch.
void shell_set_version_fetcher(std::function<ByteSet(const Text& url)> fetch);
// The sample script put into 代码编辑框1 at start.
Text shell_sample_script();

int on_main_window_created(ui::Event& e);
int on_main_window_destroyed(ui::Event& e);
int on_main_window_resized(ui::Event& e);
int on_main_window_first_activated(ui::Event& e);
int on_main_tab_clicked(ui::Event& e);
int on_startup_timer_tick(ui::Event& e);
int on_hotkey_feedback(ui::Event& e);
int on_js_editor_tabs_page_changed(ui::Event& e);
int on_api_close_program_clicked(ui::Event& e);
