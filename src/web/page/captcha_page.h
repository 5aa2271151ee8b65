// The "验证码识别" page: load a recognition library, recognise a captcha from a URL (with the
// page's cookies and headers) or a local file, mark results right or wrong for the statistics,
// and show the routine that runs a recognition through the captcha module.
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

// Registers the page's template fragment and handlers with the UI runtime.
void register_captcha_page();

int on_captcha_choose_library_clicked(ui::Event& e);
int on_captcha_load_library_clicked(ui::Event& e);
int on_captcha_recognize_clicked(ui::Event& e);
int on_captcha_load_image_clicked(ui::Event& e);
int on_captcha_mark_correct_clicked(ui::Event& e);
int on_captcha_mark_wrong_clicked(ui::Event& e);
int on_captcha_statistics_clicked(ui::Event& e);
int on_captcha_generate_code_clicked(ui::Event& e);
void captcha_show_image(const ByteSet& image);

// The statistics box's text for the counters as they stand.
Text captcha_statistics_text();
// The routine 生成识别代码 shows (20 lines, each ending in CR LF).
Text captcha_routine_text();
