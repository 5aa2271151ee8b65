// The 编码转换 page: one input box, one output box, and a toolbar whose buttons pop up the
// conversion menus (or swap the boxes).
#pragma once
#include "ui/runtime.h"

struct PopupPlace {
    const char* menu; // null for the swap button
    int dx, dy;       // offset from the main window's top-left corner
};
// What toolbar button `index` opens, and where; menu null for "交换" and unknown indexes.
PopupPlace codec_toolbar_popup(int index);

int on_codec_toolbar_clicked(ui::Event& e);
int on_url_encode_gbk_menu(ui::Event&);
int on_url_decode_gbk_menu(ui::Event&);
int on_url_encode_utf8_menu(ui::Event&);
int on_url_decode_utf8_menu(ui::Event&);
int on_rc4_encrypt_menu(ui::Event&);
int on_rc4_decrypt_menu(ui::Event&);
int on_base64_encode_menu(ui::Event&);
int on_base64_decode_menu(ui::Event&);
int on_simplified_to_traditional_menu(ui::Event&);
int on_traditional_to_simplified_menu(ui::Event&);
int on_big5_to_simplified_menu(ui::Event&);
int on_simplified_to_big5_menu(ui::Event&);
int on_big5_to_traditional_menu(ui::Event&);
int on_traditional_to_big5_menu(ui::Event&);
int on_beijing_to_gmt_menu(ui::Event&);
int on_gmt_to_beijing_menu(ui::Event&);
int on_ansi_to_usc2_menu(ui::Event&);
int on_usc2_to_ansi_menu(ui::Event&);
int on_gb2312_to_utf8_menu(ui::Event&);
int on_utf8_to_gb2312_menu(ui::Event&);
int on_ansi_to_unicode_menu(ui::Event&);
int on_unicode_to_ansi_menu(ui::Event&);
int on_ansi_to_unicode_text_menu(ui::Event&);
int on_unicode_text_to_ansi_menu(ui::Event&);
int on_unicode_text_to_utf8_menu(ui::Event&);
int on_utf8_to_unicode_menu(ui::Event&);
int on_md2_menu(ui::Event&);
int on_md4_menu(ui::Event&);
int on_md5_menu(ui::Event&);
int on_sha1_menu(ui::Event&);
int on_crc32_menu(ui::Event&);
int on_md5_chinese_menu(ui::Event&);
int on_encode_all_menu(ui::Event&);
int on_decode_all_menu(ui::Event&);
int on_codec_copy_menu(ui::Event&);
int on_codec_paste_menu(ui::Event&);
int on_codec_clear_menu(ui::Event&);

// Registers the handlers above by name.
void register_codec_page_handlers();
