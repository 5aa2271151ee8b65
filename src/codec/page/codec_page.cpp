#include "codec/page/codec_page.h"

#include "codec/converters.h"
#include "codec/digests.h"
#include "codec/escapes.h"
#include "platform/codepage.h"

#include <cstdlib>
#include <string>

namespace {

const char kInput[] = "编辑框_待编码文本";
const char kOutput[] = "编辑框_编码后文本";

Text input() {
    return ui::ctl(kInput).text();
}
ByteSet input_bytes() {
    return to_bytes(input());
}
int show(const Text& t) {
    ui::ctl(kOutput).set_text(t);
    return 1;
}
int show(const ByteSet& b) {
    return show(bytes_as_text(b));
}

// The platform's reading of a text as a 64-bit integer: blanks, an optional sign, then digits.
std::int64_t to_int64(const Text& t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    std::uint64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        v = v * 10 + std::uint64_t(t[i] - '0');
    return neg ? -std::int64_t(v) : std::int64_t(v);
}

const char kHyphens[] = "---------------------------------------------------------\r\n";

struct Row {
    const char* label; // UTF-8 here
    Text value;
};

void append_row(Text& out, const Row& r) {
    out += codepage::utf8_to_gbk(r.label);
    out += r.value;
    out += "\r\n";
}

// The rows of 一键解码 / 一键编码: the conversion rows, the hyphen line, the five digest rows of the
// input bytes, and the last row.
int show_rows(const ByteSet& bytes, std::initializer_list<Row> rows, const Row& last) {
    Text out;
    for (const Row& r : rows)
        append_row(out, r);
    out += kHyphens;
    const Row digests[] = {{"取MD5值： ", hash_md5_hex(bytes)},
                           {"取MD4值： ", hash_md4_hex(bytes)},
                           {"取MD2值： ", hash_md2_hex(bytes)},
                           {"取SHA1值： ", hash_sha1_hex(bytes)},
                           {"取CRC32值： ", hash_crc32_hex(bytes)}};
    for (const Row& r : digests)
        append_row(out, r);
    append_row(out, last);
    return show(out);
}

} // namespace

PopupPlace codec_toolbar_popup(int index) {
    static const PopupPlace places[] = {
        {"加密加密菜单", 60, 620},  {"编码转换2菜单", 140, 620}, {"编码转换1菜单", 220, 674},
        {"哈希菜单", 302, 408},     {"一键解码菜单", 385, 408},  {nullptr, 0, 0},
        {"快捷功能菜单", 545, 408},
    };
    if (index < 0 || index >= int(std::size(places))) return {nullptr, 0, 0};
    return places[index];
}

int on_codec_toolbar_clicked(ui::Event& e) {
    if (e.arg1 == 5) {
        // Swap through the clipboard, which keeps the old input afterwards.
        ui::set_clipboard_text(input());
        ui::ctl(kInput).set_text(ui::ctl(kOutput).text());
        ui::ctl(kOutput).set_text(ui::clipboard_text());
        return 1;
    }
    PopupPlace p = codec_toolbar_popup(int(e.arg1));
    if (!p.menu) return 1;
    ui::Unit w = ui::window();
    ui::ctl(p.menu).popup(w.left() + p.dx, w.top() + p.dy);
    return 1;
}

int on_url_encode_gbk_menu(ui::Event&) {
    return show(enc_url_encode_form(input()));
}
int on_url_decode_gbk_menu(ui::Event&) {
    return show(enc_url_decode(input()));
}
int on_url_encode_utf8_menu(ui::Event&) {
    return show(enc_url_encode_form_utf8(input()));
}
int on_url_decode_utf8_menu(ui::Event&) {
    return show(enc_url_decode_utf8(input()));
}
int on_rc4_encrypt_menu(ui::Event&) {
    return show(cipher_rc4_encrypt_hex(input()));
}
int on_rc4_decrypt_menu(ui::Event&) {
    return show(cipher_rc4_decrypt_hex(input()));
}
int on_base64_encode_menu(ui::Event&) {
    return show(enc_base64_encode_cryptoapi(input_bytes()));
}
int on_base64_decode_menu(ui::Event&) {
    return show(enc_base64_decode_cryptoapi(input_bytes()));
}

int on_simplified_to_traditional_menu(ui::Event&) {
    return show(enc_simplified_to_traditional(input()));
}
int on_traditional_to_simplified_menu(ui::Event&) {
    return show(enc_traditional_to_simplified(input()));
}
int on_big5_to_simplified_menu(ui::Event&) {
    return show(enc_big5_to_simplified(input()));
}
int on_simplified_to_big5_menu(ui::Event&) {
    return show(enc_simplified_to_big5(input()));
}
int on_big5_to_traditional_menu(ui::Event&) {
    return show(enc_big5_to_gbk(input()));
}
int on_traditional_to_big5_menu(ui::Event&) {
    return show(enc_gbk_to_big5(input()));
}
int on_beijing_to_gmt_menu(ui::Event&) {
    return show(Text(std::to_string(enc_datetime_to_timestamp(datetime_from_text(input())))));
}
int on_gmt_to_beijing_menu(ui::Event&) {
    return show(datetime_to_text(enc_timestamp_to_datetime(to_int64(input()), true, true)));
}

int on_ansi_to_usc2_menu(ui::Event&) {
    return show(enc_js_escape(input()));
}
int on_usc2_to_ansi_menu(ui::Event&) {
    return show(enc_js_unescape(input()));
}
int on_gb2312_to_utf8_menu(ui::Event&) {
    return show(enc_gbk_to_utf8(input()));
}
int on_utf8_to_gb2312_menu(ui::Event&) {
    return show(enc_utf8_to_gbk(input()));
}
int on_ansi_to_unicode_menu(ui::Event&) {
    return show(enc_ansi_to_unicode_bytes(input()));
}
int on_unicode_to_ansi_menu(ui::Event&) {
    return show(enc_unicode_bytes_to_ansi(input_bytes()));
}
int on_ansi_to_unicode_text_menu(ui::Event&) {
    return show(enc_text_to_unicode_entities(input()));
}
int on_unicode_text_to_ansi_menu(ui::Event&) {
    return show(enc_unicode_entities_to_text(input()));
}
int on_unicode_text_to_utf8_menu(ui::Event&) {
    return show(enc_utf16_to_utf8_bytes(input_bytes()));
}
int on_utf8_to_unicode_menu(ui::Event&) {
    return show(enc_utf8_text_to_utf16(input()));
}

int on_md2_menu(ui::Event&) {
    return show(hash_md2_hex(input_bytes()));
}
int on_md4_menu(ui::Event&) {
    return show(hash_md4_hex(input_bytes()));
}
int on_md5_menu(ui::Event&) {
    return show(hash_md5_hex(input_bytes()));
}
int on_sha1_menu(ui::Event&) {
    return show(hash_sha1_hex(input_bytes()));
}
int on_crc32_menu(ui::Event&) {
    return show(hash_crc32_hex(input_bytes()));
}
int on_md5_chinese_menu(ui::Event&) {
    return show(hash_md5_utf8_hex(input()));
}

int on_decode_all_menu(ui::Event&) {
    const Text in = input();
    const ByteSet bytes = to_bytes(in);
    return show_rows(bytes,
                     {
                         {"URL解码(GBK)： ", enc_percent_decode(in, false)},
                         {"URL解码(UTF8)： ", enc_percent_decode(in, true)},
                         {"RC4解密： ", cipher_rc4_decrypt_hex(in)},
                         {"BASE64解码： ", bytes_as_text(enc_base64_decode(in))},
                         {"usc2转ansi： ", enc_js_unescape(in)},
                         {"Unicode转Ansi： ", enc_unicode_bytes_to_ansi(bytes)},
                         {"Unicode转Ansi1： ", enc_unicode_bytes_to_text_adodb(bytes)},
                         {"utf8转gb2312： ", enc_utf8_to_gbk(in)},
                         {"BIG5转简体： ", enc_big5_to_simplified(in)},
                         {"BIG5转繁体： ", enc_big5_to_gbk(in)},
                     },
                     {"取MD5值(中文)： ", hash_md5_utf8_hex(in)});
}

int on_encode_all_menu(ui::Event&) {
    const Text in = input();
    const ByteSet bytes = to_bytes(in);
    return show_rows(bytes,
                     {
                         {"URL编码(GBK)： ", enc_url_encode(in, true, false)},
                         {"URL编码(UTF8)： ", enc_url_encode(in, true, true)},
                         {"RC4加密： ", cipher_rc4_encrypt_hex(in)},
                         {"BASE64编码： ", enc_base64_encode(bytes)},
                         {"usc2转ansi： ", enc_js_unescape(in)},
                         {"Ansi转Unicode： ", bytes_as_text(enc_ansi_to_unicode_bytes(in))},
                         {"Ansi转Unicode文本： ", enc_text_to_unicode_entities(in)},
                         {"gb2312转utf8： ", enc_gbk_to_utf8(in)},
                         {"简体转BIG5： ", enc_simplified_to_big5(in)},
                         {"BIG5转繁体： ", enc_big5_to_gbk(in)},
                     },
                     {"取MD5(中文)： ", hash_md5_utf8_hex(in)});
}

int on_codec_copy_menu(ui::Event&) {
    ui::set_clipboard_text(ui::ctl(kOutput).text());
    return 1;
}
int on_codec_paste_menu(ui::Event&) {
    ui::ctl(kInput).set_text(ui::clipboard_text());
    return 1;
}
int on_codec_clear_menu(ui::Event&) {
    ui::ctl(kInput).set_text({});
    ui::ctl(kOutput).set_text({});
    return 1;
}

void register_codec_page_handlers() {
#define CODEC_HANDLER(fn) ui::register_handler(#fn, fn)
    CODEC_HANDLER(on_codec_toolbar_clicked);
    CODEC_HANDLER(on_url_encode_gbk_menu);
    CODEC_HANDLER(on_url_decode_gbk_menu);
    CODEC_HANDLER(on_url_encode_utf8_menu);
    CODEC_HANDLER(on_url_decode_utf8_menu);
    CODEC_HANDLER(on_rc4_encrypt_menu);
    CODEC_HANDLER(on_rc4_decrypt_menu);
    CODEC_HANDLER(on_base64_encode_menu);
    CODEC_HANDLER(on_base64_decode_menu);
    CODEC_HANDLER(on_simplified_to_traditional_menu);
    CODEC_HANDLER(on_traditional_to_simplified_menu);
    CODEC_HANDLER(on_big5_to_simplified_menu);
    CODEC_HANDLER(on_simplified_to_big5_menu);
    CODEC_HANDLER(on_big5_to_traditional_menu);
    CODEC_HANDLER(on_traditional_to_big5_menu);
    CODEC_HANDLER(on_beijing_to_gmt_menu);
    CODEC_HANDLER(on_gmt_to_beijing_menu);
    CODEC_HANDLER(on_ansi_to_usc2_menu);
    CODEC_HANDLER(on_usc2_to_ansi_menu);
    CODEC_HANDLER(on_gb2312_to_utf8_menu);
    CODEC_HANDLER(on_utf8_to_gb2312_menu);
    CODEC_HANDLER(on_ansi_to_unicode_menu);
    CODEC_HANDLER(on_unicode_to_ansi_menu);
    CODEC_HANDLER(on_ansi_to_unicode_text_menu);
    CODEC_HANDLER(on_unicode_text_to_ansi_menu);
    CODEC_HANDLER(on_unicode_text_to_utf8_menu);
    CODEC_HANDLER(on_utf8_to_unicode_menu);
    CODEC_HANDLER(on_md2_menu);
    CODEC_HANDLER(on_md4_menu);
    CODEC_HANDLER(on_md5_menu);
    CODEC_HANDLER(on_sha1_menu);
    CODEC_HANDLER(on_crc32_menu);
    CODEC_HANDLER(on_md5_chinese_menu);
    CODEC_HANDLER(on_encode_all_menu);
    CODEC_HANDLER(on_decode_all_menu);
    CODEC_HANDLER(on_codec_copy_menu);
    CODEC_HANDLER(on_codec_paste_menu);
    CODEC_HANDLER(on_codec_clear_menu);
#undef CODEC_HANDLER
}
