#include "codec/page/cipher_page.h"

#include "codec/cryptojs.h"
#include "codec/escapes.h"
#include "codec/hmac.h"
#include "script/script_engine.h"

#include <chrono>
#include <thread>

Text g_cipher_script;
int g_cipher_last_encrypt = 0;

Text cipher_item_value(const Text& item, bool padding_list) {
    return padding_list ? text_between(item, "-|", "|--") : text_between(item, "--|", "|--");
}

namespace {

Text list_value(const char* name, bool padding_list = false) {
    ui::Unit u = ui::ctl(name);
    return cipher_item_value(u.item(u.current()), padding_list);
}

// The first checked algorithm button: "AES", "DES", "TripleDES", or empty.
Text checked_algorithm() {
    if (ui::ctl("单选框_AES").checked()) return "AES";
    if (ui::ctl("单选框_DES").checked()) return "DES";
    if (ui::ctl("单选框_3DES").checked()) return "TripleDES";
    return {};
}

void run_cipher(bool encrypt) {
    ScriptEngine engine;
    g_cipher_last_encrypt = encrypt ? 1 : 0;
    const Text key = ui::ctl("编辑框_Key").text();
    const Text iv = ui::ctl("编辑框_iv").text();
    const Text key_enc = list_value("组合框_Key类型");
    const Text iv_enc = list_value("组合框_Iv类型");
    Text mode = list_value("组合框_加密模式");
    if (mode == "Gladman") mode = "CTRGladman";
    Text padding = list_value("组合框_填充模式", true);
    // PKCS#5 padding is PKCS#7 padding on 8-byte blocks; the library knows only the latter name.
    if (padding == "Pkcs5") padding = "Pkcs7";
    const Text output = list_value("组合框_输出方式");
    const int selection = ui::ctl("组合框_加密模式").current();
    const Text alg = checked_algorithm();
    if (alg.empty()) return;
    auto build = alg == "AES"   ? cipher_cryptojs_aes_code
                 : alg == "DES" ? cipher_cryptojs_des_code
                                : cipher_cryptojs_tripledes_code;
    g_cipher_script = build(key, iv, key_enc, iv_enc, mode, padding, output, selection);
    engine.execute_statement(g_cipher_script);
    const Text result =
        engine.run(alg + (encrypt ? "_Encrypt" : "_Decrypt"), ui::ctl("编辑框_待加解密数据").text());
    ui::ctl("编辑框_加密结果").set_text(result);
}

int hmac_button(Text (*routine)(const Text&, const Text&)) {
    ui::ctl("编辑框_hmac加密后")
        .set_text(routine(ui::ctl("编辑框_hmacsha_key").text(), ui::ctl("编辑框_hmac待加解密").text()));
    return 1;
}

} // namespace

int on_cipher_encrypt_clicked(ui::Event&) {
    run_cipher(true);
    return 1;
}

int on_cipher_decrypt_clicked(ui::Event&) {
    run_cipher(false);
    return 1;
}

int on_cipher_generate_code_clicked(ui::Event&) {
    const Text alg = checked_algorithm();
    if (alg.empty()) return 1;
    ui::ctl("代码编辑框1").set_text(g_cipher_script);
    const Text proc = alg + (g_cipher_last_encrypt == 1 ? "_Encrypt" : "_Decrypt");
    ui::ctl("编辑框_函数编辑").set_text(proc + "(\"" + ui::ctl("编辑框_待加解密数据").text() + "\")");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
        ui::process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ui::ctl("选择夹_主控制").set_current(0);
    return 1;
}

int on_cipher_mode_selected(ui::Event&) {
    ui::ctl("编辑框_iv").set_enabled(true);
    ui::ctl("组合框_Iv类型").set_enabled(true);
    if (ui::ctl("组合框_加密模式").current() == 1) {
        ui::ctl("编辑框_iv").set_enabled(false);
        ui::ctl("组合框_Iv类型").set_enabled(false);
    }
    return 1;
}

int on_b64_hmac_sha256_clicked(ui::Event&) {
    return hmac_button(hash_hmac_sha256_base64);
}
int on_hex_hmac_sha256_clicked(ui::Event&) {
    return hmac_button(hash_hmac_sha256_hex);
}
int on_b64_hmac_sha1_clicked(ui::Event&) {
    return hmac_button(hash_hmac_sha1_base64);
}
int on_hex_hmac_sha1_clicked(ui::Event&) {
    return hmac_button(hash_hmac_sha1_hex);
}
int on_b64_hmac_md5_clicked(ui::Event&) {
    return hmac_button(hash_hmac_md5_base64);
}
int on_hex_hmac_md5_clicked(ui::Event&) {
    return hmac_button(hash_hmac_md5_hex);
}

void register_cipher_page_handlers() {
#define CIPHER_HANDLER(fn) ui::register_handler(#fn, fn)
    CIPHER_HANDLER(on_cipher_encrypt_clicked);
    CIPHER_HANDLER(on_cipher_decrypt_clicked);
    CIPHER_HANDLER(on_cipher_generate_code_clicked);
    CIPHER_HANDLER(on_cipher_mode_selected);
    CIPHER_HANDLER(on_b64_hmac_sha256_clicked);
    CIPHER_HANDLER(on_hex_hmac_sha256_clicked);
    CIPHER_HANDLER(on_b64_hmac_sha1_clicked);
    CIPHER_HANDLER(on_hex_hmac_sha1_clicked);
    CIPHER_HANDLER(on_b64_hmac_md5_clicked);
    CIPHER_HANDLER(on_hex_hmac_md5_clicked);
#undef CIPHER_HANDLER
}
