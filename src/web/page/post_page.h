// The "POST调试" page: one hand-built request through any of the three HTTP clients.
#pragma once
#include "ui/runtime.h"

int on_post_send_clicked(ui::Event& e);
int on_post_clear_clicked(ui::Event& e);
void post_send_winhttp_com();
void post_send_winhttp_api();
void post_send_wininet();
void register_post_page();
