#include "web/page/post_page.h"
#include "codec/escapes.h"
#include "platform/embedded.h"
#include "web/http_client_winhttp_api.h"
#include "web/http_client_winhttp_com.h"
#include "web/http_client_wininet.h"
#include "web/http_fetch.h"

#include <vector>

namespace {

// CR LF, ":" and blank are below 0x40, so no GBK trail byte is taken for them.
std::vector<Text> split(const Text& text, const Text& sep) {
    std::vector<Text> out;
    std::size_t start = 0;
    while (true) {
        std::size_t p = text.find(sep, start);
        out.push_back(text.substr(start, p == Text::npos ? Text::npos : p - start));
        if (p == Text::npos) return out;
        start = p + sep.size();
    }
}

void open_request(HttpClientWinHttpCom& c, const Text& verb, const Text& url) {
    Text v = verb;
    c.open(v, url);
}
template <class Client> void open_request(Client& c, const Text& verb, const Text& url) {
    c.open(verb, url);
}

// The same steps for each client; the object lives for this one request.
template <class Client> void post_send() {
    Client client;
    bool auto_headers = ui::ctl("选择框_自动补全协议头").checked();
    bool follow = !ui::ctl("选择框_禁止重定向").checked();
    bool get = ui::ctl("组合框_提交方式").current() == 0;
    open_request(client, get ? "GET" : "POST", ui::ctl("编辑框_POST提交地址").text());
    for (const Text& line : split(ui::ctl("编辑框_POST提交协议头").text(), "\r\n")) {
        ui::process_pending_messages();
        std::vector<Text> parts = split(line, ": ");
        if (parts.size() >= 2) client.set_header(parts[0], parts[1]);
    }
    client.auto_headers(auto_headers);
    client.follow_redirects(follow);
    Text cookies = ui::ctl("编辑框_POST提交Cookies").text();
    if (!cookies.empty()) client.set_cookies(cookies);
    if (get)
        client.send_text();
    else
        client.send_text(ui::ctl("编辑框_POST提交数据").text());
    if (ui::ctl("选择框_是否返回图片").checked())
        ui::ctl("图片框_小图片").set_picture(client.response_bytes());
    Text text = client.response_text();
    switch (ui::ctl("组合框_解码方式").current()) {
    case 0:
        ui::ctl("编辑框_POST返回文本").set_text(enc_url_decode(text));
        break;
    case 1:
        ui::ctl("编辑框_POST返回文本").set_text(enc_url_decode_utf8(text));
        break;
    case 2:
        ui::ctl("编辑框_POST返回文本").set_text(enc_js_unescape(text));
        break;
    default:
        break;
    }
    ui::ctl("编辑框_POST返回协议头").set_text(client.response_headers());
    ui::ctl("编辑框_POST返回Cookies").set_text(client.response_cookies());
}

} // namespace

void post_send_winhttp_com() {
    post_send<HttpClientWinHttpCom>();
}
void post_send_winhttp_api() {
    post_send<HttpClientWinHttpApi>();
}
void post_send_wininet() {
    post_send<HttpClientWinInet>();
}

int on_post_send_clicked(ui::Event&) {
    if (ui::ctl("单选框_WinhttpR").checked())
        post_send_winhttp_com();
    else if (ui::ctl("单选框_WinhttpW").checked())
        post_send_winhttp_api();
    else if (ui::ctl("单选框_WinInet").checked())
        post_send_wininet();
    return 1;
}

int on_post_clear_clicked(ui::Event&) {
    for (const char* name : {"编辑框_POST提交地址", "编辑框_POST提交数据", "编辑框_POST提交协议头",
                             "编辑框_POST提交Cookies", "编辑框_POST返回文本", "编辑框_POST返回协议头"})
        ui::ctl(name).set_text({});
    ui::ctl("图片框_小图片").set_picture({});
    return 1;
}

void register_post_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(web_post_page_json));
    ui::register_handler("on_post_send_clicked", on_post_send_clicked);
    ui::register_handler("on_post_clear_clicked", on_post_clear_clicked);
    http_fetch_set_message_pump([] { ui::process_pending_messages(); });
}
