// What the three HTTP clients share: the URL splitter, the UTF-16 conversions, the cookie store
// kept as one text ("; a=1; b=2; ") with its merge rules, the scans of a response's header text,
// the default request values and the client's own redirect loop.
#pragma once
#include "platform/heap.h"
#include "platform/text.h"

#include <optional>

// The process heap handle the clients keep their body buffers on (set at start-up).
extern HANDLE g_process_heap;

namespace http_defaults {
inline constexpr const char* user_agent = "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2)";
inline constexpr const char* accept = "*/*";
inline constexpr const char* accept_language = "zh-cn";
inline constexpr const char* content_type = "application/x-www-form-urlencoded";
inline constexpr int max_redirect_hops = 20;
} // namespace http_defaults

// Shared routines of the clients.
ByteSet utf8_to_utf16_bytes(const ByteSet& bytes);
Text utf16_bytes_to_text(const ByteSet& bytes);
Text utf8_bytes_to_text(const ByteSet& bytes);
ByteSet text_to_utf16_bytes(const Text& text, unsigned code_page = 936, int* characters = nullptr);
bool split_url(Text url, Text* scheme = nullptr, Text* host = nullptr, int* port = nullptr,
               Text* path = nullptr);
inline int int_subtract(int a, int b) {
    return a - b;
}
inline int int_add(int a, int b) {
    return a + b;
}
inline int int_add3(int a, int b, int c) {
    return a + b + c;
}

// Text scans over GBK: positions only at character starts, so a trail byte never matches.
std::size_t gbk_find(const Text& hay, const Text& needle, std::size_t from = 0, bool ignore_case = false);
Text ascii_lower(Text s);
Text ascii_upper(Text s);
Text trim_leading_blanks(const Text& s);
Text trim_blanks(const Text& s);

// "http://" in front unless the URL starts with "http://" or "https://" (any case).
Text normalise_url(const Text& url);

// The cookie store text and its length, as every client keeps them.
struct CookieStoreRef {
    Text& store;
    int& length;
};
// Response "Set-Cookie:" pairs into the store.
void cookie_store_merge_set_cookies(CookieStoreRef s, const Text& headers, bool keep);
// The store as a "Cookie" header carries it: the pairs separated by "; ".
Text cookie_store_sent_text(const Text& store, int length);
// Replaces the whole store; returns the argument.
Text cookie_store_replace(CookieStoreRef s, const Text& text);
Text cookie_store_value(const Text& store, const Text& name, bool with_name);
bool cookie_store_merge(CookieStoreRef s, const Text& text);
bool cookie_store_delete(CookieStoreRef s, const Text& text);

// The WinINet store, keyed by the request URL.
void system_store_set_cookies(const Text& url, const Text& headers, bool keep);
void system_store_cookie_text(const Text& url, const Text& text);
// InternetGetCookieA for the URL; empty when there are none.
Text system_cookie_text(const Text& url);

// The client's own cookie store with the operations callers use on it.
class HttpClientCookies {
  public:
    Text stored_cookies() const { return cookie_store_sent_text(cookie_store_, cookie_store_length_); }
    Text stored_cookies(const Text& text) {
        return cookie_store_replace({cookie_store_, cookie_store_length_}, text);
    }
    Text cookie_value(const Text& name, bool with_name = false) const {
        return cookie_store_value(cookie_store_, name, with_name);
    }
    bool merge_cookies(const Text& text) {
        return cookie_store_merge({cookie_store_, cookie_store_length_}, text);
    }
    bool delete_cookies(const Text& text) {
        return cookie_store_delete({cookie_store_, cookie_store_length_}, text);
    }

    Text cookie_store_ = "; ";
    int cookie_store_length_ = 2;
};

// Scans of a response header text.
Text headers_response_cookies(const Text& headers);
Text headers_response_cookie(const Text& headers, const Text& name);
// base: scheme + host + ":" + port of the current request, for locations starting with "/".
Text headers_redirect_url(const Text& headers, bool absolute, const Text& url, const Text& base);
// CR LF + name + ":" found ignoring case; the value to the next CR LF, leading blanks removed.
Text headers_value(const Text& raw_headers, const Text& name);
// "Content-Length:" as a number; -1 when there is none.
int headers_content_length(const Text& raw_headers);

// The client's own redirect loop: `open` the location with "GET" and send again, at most
// http_defaults::max_redirect_hops in a row.
template <class Client> void follow_redirect_loop(Client& c, bool keep, int retries) {
    Text location = c.redirect_url(true);
    if (location.empty()) {
        c.redirect_hops_ = 0;
        return;
    }
    if (++c.redirect_hops_ > http_defaults::max_redirect_hops) {
        c.redirect_hops_ = 0;
        return;
    }
    c.redirect_hop(location, keep, retries);
}
