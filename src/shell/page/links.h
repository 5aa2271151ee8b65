// Tutorial links, the about page's contact links and the administrator restart.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

#include <optional>

void register_links();

// The platform's open-web-page operation: hands the address to the default browser (or the
// registered handler of its scheme) as one argument; reports nothing.
void shell_open_web_page(const Text& url);
// True when the program was started with administrator rights (through pkexec).
bool shell_restart_elevated(const std::optional<Text>& program = {},
                            const std::optional<Text>& parameters = {});
// The program path shell_restart_elevated starts when none is given.
Text shell_elevated_program_path(const Text& run_directory, const Text& program_file_name);

int on_tutorial_course1_menu(ui::Event& e);
int on_tutorial_course2_menu(ui::Event& e);
int on_tutorial_course3_menu(ui::Event& e);
int on_tutorial_course4_menu(ui::Event& e);
int on_tutorial_course5_menu(ui::Event& e);
int on_tutorial_course6_menu(ui::Event& e);
int on_tutorial_course7_menu(ui::Event& e);
int on_about_chat_clicked(ui::Event& e);
int on_about_group_clicked(ui::Event& e);
int on_run_as_admin_menu(ui::Event& e);
