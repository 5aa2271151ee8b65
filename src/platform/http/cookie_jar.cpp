#include "platform/http/cookie_jar.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cookie_jar {
namespace {

struct UrlParts {
    bool ok = false;
    bool secure = false;
    std::string host; // lower case
    std::string path; // without query
};

std::string lower(std::string s) {
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

UrlParts parse_url(const std::string& url) {
    UrlParts r;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *path = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            r.ok = true;
            r.secure = lower(scheme) == "https";
            r.host = lower(host);
            if (curl_url_get(u, CURLUPART_PATH, &path, 0) == CURLUE_OK) r.path = path;
            if (r.path.empty() || r.path[0] != '/') r.path = "/";
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(path);
    }
    curl_url_cleanup(u);
    return r;
}

bool domain_match(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool path_match(const std::string& req, const std::string& path) {
    if (req == path) return true;
    if (!req.starts_with(path)) return false;
    return path.back() == '/' || req[path.size()] == '/';
}

std::int64_t now() {
    return std::int64_t(std::time(nullptr));
}

bool clean(const std::string& s) {
    return s.find_first_of("\t\r\n") == std::string::npos;
}

} // namespace

Jar::Jar(std::string file) : file_(std::move(file)) {}

void Jar::load() {
    if (loaded_) return;
    loaded_ = true;
    if (file_.empty()) return;
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Cookie c;
        std::string host_only, secure, expires;
        if (!std::getline(fields, c.domain, '\t') || !std::getline(fields, host_only, '\t') ||
            !std::getline(fields, c.path, '\t') || !std::getline(fields, secure, '\t') ||
            !std::getline(fields, expires, '\t') || !std::getline(fields, c.name, '\t'))
            continue;
        std::getline(fields, c.value);
        c.host_only = host_only == "1";
        c.secure = secure == "1";
        c.expires = std::strtoll(expires.c_str(), nullptr, 10);
        if (c.expires > now() && !c.name.empty() && !c.path.empty()) cookies_.push_back(c);
    }
}

void Jar::save() {
    if (file_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    std::string tmp = file_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        for (auto& c : cookies_)
            if (c.expires > 0)
                out << c.domain << '\t' << (c.host_only ? "1" : "0") << '\t' << c.path << '\t'
                    << (c.secure ? "1" : "0") << '\t' << c.expires << '\t' << c.name << '\t' << c.value
                    << '\n';
    }
    std::filesystem::permissions(tmp,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    std::filesystem::rename(tmp, file_, ec);
}

void Jar::drop_expired() {
    auto t = now();
    std::erase_if(cookies_, [t](const Cookie& c) { return c.expires > 0 && c.expires <= t; });
}

bool Jar::set(const std::string& url, const std::string& set_cookie) {
    UrlParts u = parse_url(url);
    if (!u.ok) return false;
    std::string_view sv = set_cookie;
    auto semi = sv.find(';');
    std::string pair = trim(sv.substr(0, semi));
    auto eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    Cookie c;
    c.name = trim(std::string_view(pair).substr(0, eq));
    c.value = trim(std::string_view(pair).substr(eq + 1));
    if (c.name.empty() || !clean(c.name) || !clean(c.value)) return false;
    c.domain = u.host;
    // The default path is the request path's folder.
    auto slash = u.path.rfind('/');
    c.path = slash == 0 || slash == std::string::npos ? "/" : u.path.substr(0, slash);
    bool has_max_age = false;
    while (semi != std::string_view::npos) {
        sv.remove_prefix(semi + 1);
        semi = sv.find(';');
        std::string attr = trim(sv.substr(0, semi));
        auto aeq = attr.find('=');
        std::string key = lower(trim(std::string_view(attr).substr(0, aeq)));
        std::string val =
            aeq == std::string::npos ? std::string() : trim(std::string_view(attr).substr(aeq + 1));
        if (key == "domain" && !val.empty()) {
            std::string d = lower(val);
            if (d.front() == '.') d.erase(0, 1);
            if (!domain_match(u.host, d)) return false;
            c.domain = d;
            c.host_only = false;
        } else if (key == "path" && !val.empty() && val.front() == '/') {
            c.path = val;
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "max-age" && !val.empty()) {
            long long secs = std::strtoll(val.c_str(), nullptr, 10);
            c.expires = secs <= 0 ? 1 : now() + secs;
            has_max_age = true;
        } else if (key == "expires" && !has_max_age) {
            time_t t = curl_getdate(val.c_str(), nullptr);
            if (t != time_t(-1)) c.expires = t <= 0 ? 1 : std::int64_t(t);
        }
    }
    std::lock_guard lock(mutex_);
    load();
    bool persistent_change = c.expires > 0;
    for (auto it = cookies_.begin(); it != cookies_.end(); ++it) {
        if (it->name == c.name && it->domain == c.domain && it->path == c.path) {
            persistent_change = persistent_change || it->expires > 0;
            cookies_.erase(it);
            break;
        }
    }
    if (c.expires == 0 || c.expires > now()) cookies_.push_back(c);
    if (persistent_change) save();
    return true;
}

std::string Jar::get(const std::string& url, const std::string& name) {
    UrlParts u = parse_url(url);
    if (!u.ok) return {};
    std::lock_guard lock(mutex_);
    load();
    drop_expired();
    std::vector<const Cookie*> hits;
    for (auto& c : cookies_) {
        if (!name.empty() && c.name != name) continue;
        if (c.host_only ? u.host != c.domain : !domain_match(u.host, c.domain)) continue;
        if (!path_match(u.path, c.path)) continue;
        if (c.secure && !u.secure) continue;
        hits.push_back(&c);
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    std::string out;
    for (auto* c : hits) {
        if (!out.empty()) out += "; ";
        out += c->name + "=" + c->value;
    }
    return out;
}

void Jar::clear() {
    std::lock_guard lock(mutex_);
    loaded_ = true;
    cookies_.clear();
    save();
}

std::string wininet_store_file() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/mozhou_toolbox/wininet_cookies.txt";
}

Jar& wininet_store() {
    static Jar jar(wininet_store_file());
    return jar;
}

} // namespace cookie_jar
