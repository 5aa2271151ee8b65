// The 加密解密 page: CryptoJS ciphers run in a fresh script engine per click (upper half) and the
// HMAC buttons (lower half).
#pragma once
#include "platform/text.h"
#include "ui/runtime.h"

// The program text built by the last 加密 or 解密, and 1 after 加密, 0 after 解密.
extern Text g_cipher_script;
extern int g_cipher_last_encrypt;

// The value of a decorated list item: text_between(item, "--|", "|--") for most lists,
// text_between(item, "-|", "|--") for the padding list.
Text cipher_item_value(const Text& item, bool padding_list);

int on_cipher_encrypt_clicked(ui::Event&);
int on_cipher_decrypt_clicked(ui::Event&);
int on_cipher_generate_code_clicked(ui::Event&);
int on_cipher_mode_selected(ui::Event&);

int on_b64_hmac_sha256_clicked(ui::Event&);
int on_hex_hmac_sha256_clicked(ui::Event&);
int on_b64_hmac_sha1_clicked(ui::Event&);
int on_hex_hmac_sha1_clicked(ui::Event&);
int on_b64_hmac_md5_clicked(ui::Event&);
int on_hex_hmac_md5_clicked(ui::Event&);

void register_cipher_page_handlers();
