// The version check's menu item and the update window: its download thread, progress and stop.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

#include <cstdint>
#include <functional>

// Registers the update window's template ("update") and its handlers, and the menu item's.
void register_update_window();

int on_check_update_menu(ui::Event& e);
int on_update_window_created(ui::Event& e);
int on_update_stop_clicked(ui::Event& e);
int on_update_download_clicked(ui::Event& e);

void update_download_thread();
// The thread's work for one URL and its two files; the thread calls it with the maker's.
void update_run(const Text& url, const Text& partial_file, const Text& program_file);
void update_progress_callback(std::int32_t total, std::int32_t downloaded, std::int32_t elapsed,
                              std::int32_t this_call);
void update_show_progress(std::int64_t total, std::int64_t downloaded, std::int64_t elapsed,
                          std::int64_t this_call);

// What runs the verified program and ends this one; tests record it instead.
void update_set_finisher(std::function<void(const Text& program_file)> finisher);
