// Cookies by domain, path, secure flag and expiry: the WinINet per-user store (persistent
// cookies kept in a file, session cookies in memory) and the in-memory store of a WinHTTP
// session. Both plug into the curl core so every redirect hop sends and keeps its cookies.
#pragma once
#include "platform/http/curl_core.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace cookie_jar {

class Jar : public curl_core::CookieHook {
  public:
    // file empty: nothing is written or read.
    explicit Jar(std::string file = {});

    // A Set-Cookie value ("name=value; path=/; expires=...") received from `url`. false when
    // the URL or the cookie is not acceptable (bad URL, no name, a domain the host is not in).
    bool set(const std::string& url, const std::string& set_cookie);
    // "name=value; ..." of the cookies that go to `url`; only the one named when name is given.
    std::string get(const std::string& url, const std::string& name = {});
    void clear();

    std::string cookie_header(const std::string& url) override { return get(url); }
    void take_set_cookie(const std::string& url, const std::string& sc) override { set(url, sc); }

  private:
    struct Cookie {
        std::string name, value, domain, path;
        bool host_only = true;
        bool secure = false;
        std::int64_t expires = 0; // seconds since 1970; 0: session cookie
    };
    void load();
    void save();
    void drop_expired();

    std::string file_;
    bool loaded_ = false;
    std::vector<Cookie> cookies_;
    std::mutex mutex_;
};

// The file of the per-user WinINet store: $XDG_DATA_HOME (or ~/.local/share)
// "/mozhou_toolbox/wininet_cookies.txt", looked up on first use.
std::string wininet_store_file();
Jar& wininet_store();

} // namespace cookie_jar
