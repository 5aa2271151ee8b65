#include "web/http_fetch_helpers.h"
#include "codec/escapes.h"
#include "web/http_client_common.h"

#include <cstdlib>

namespace {

std::vector<Text> split(const Text& text, const Text& sep) {
    std::vector<Text> out;
    std::size_t start = 0;
    while (true) {
        std::size_t p = gbk_find(text, sep, start);
        if (p == Text::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, p - start));
        start = p + sep.size();
    }
}

Text without_blanks(const Text& s) {
    Text out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

} // namespace

Text http_url_host(const Text& url, bool main_domain, bool keep_port) {
    Text u = ascii_lower(url);
    if (u.empty() || u.back() != '/') u += "/";
    Text host;
    if (u.rfind("https://", 0) == 0) {
        host = text_between(u, "https://", "/");
    } else {
        if (u.find("http://") == Text::npos) u = "http://" + u;
        host = text_between(u, "http://", "/");
    }
    if (main_domain) {
        std::vector<Text> labels = split(host, ".");
        if (labels.size() > 1) host = labels[labels.size() - 2] + "." + labels.back();
    }
    if (!keep_port) host = host.substr(0, host.find(':'));
    return host;
}

int http_url_port(const Text& url) {
    Text host = http_url_host(url, false, true);
    std::size_t colon = host.rfind(':');
    if (colon != Text::npos) return std::atoi(host.c_str() + colon + 1);
    return ascii_lower(url).rfind("https", 0) == 0 ? 443 : 80;
}

Text http_url_path(const Text& url) {
    Text host = http_url_host(url);
    std::size_t at = host.empty() ? Text::npos : gbk_find(url, host, 0, true);
    if (at == Text::npos) return "/";
    std::size_t slash = url.find('/', at);
    return slash == Text::npos ? Text("/") : url.substr(slash);
}

Text http_header_name(const Text& line) {
    std::size_t colon = line.find(':');
    return colon == Text::npos ? Text() : trim_blanks(line.substr(0, colon));
}

Text http_header_value(const Text& line) {
    std::size_t colon = line.find(':');
    return colon == Text::npos ? Text() : trim_blanks(line.substr(colon + 1));
}

Text http_cookie_name(const Text& pair) {
    return trim_blanks(pair.substr(0, pair.find('=')));
}

bool http_cookie_list_has(const std::vector<Text>& pairs, const Text& name) {
    for (auto& p : pairs)
        if (http_cookie_name(p) == name) return true;
    return false;
}

int http_list_find(const std::vector<Text>& texts, const Text& text) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) return int(i) + 1;
    return -1;
}

Text http_dedupe_list(const Text& text, const Text& separator) {
    std::vector<Text> taken;
    for (auto& item : split(text, separator))
        if (http_list_find(taken, item) == -1) taken.push_back(item);
    Text out;
    for (std::size_t i = 0; i < taken.size(); ++i)
        out += (i ? separator : Text()) + taken[i];
    return out;
}

Text http_merge_cookies(Text& cookies, const Text& new_cookies) {
    // Empty items that doubled or trailing ";" leave are not carried along.
    auto pairs_of = [](const Text& t) {
        std::vector<Text> out;
        for (auto& p : split(without_blanks(t), ";"))
            if (!p.empty()) out.push_back(p);
        return out;
    };
    std::vector<Text> fresh = pairs_of(new_cookies);
    std::vector<Text> all = fresh;
    for (auto& old : pairs_of(cookies))
        if (!http_cookie_list_has(fresh, http_cookie_name(old))) all.push_back(old);
    Text joined;
    for (auto& p : all)
        if (p.size() < 8 || p.substr(p.size() - 8) != "=deleted") joined += p + "; ";
    if (joined.size() >= 2) joined.resize(joined.size() - 2);
    cookies = http_dedupe_list(joined, "; ");
    return cookies;
}

Text http_set_cookie_pairs(const Text& raw_headers, Text* normalised) {
    Text h = raw_headers;
    for (std::size_t p = gbk_find(h, "Set-Cookie", 0, true); p != Text::npos;
         p = gbk_find(h, "Set-Cookie", p + 10, true))
        h.replace(p, 10, "Set-Cookie");
    if (normalised) *normalised = h;
    Text pairs;
    for (auto& line : split(h, "\r\n")) {
        if (gbk_find(line, "Set-Cookie") == Text::npos) continue;
        Text pair;
        if (line.find(';') != Text::npos) {
            pair = text_between(line, "Set-Cookie:", ";");
        } else {
            pair = line;
            std::size_t at = gbk_find(pair, "Set-Cookie:", 0, true);
            if (at != Text::npos) pair.erase(at, 11);
        }
        pairs += trim_blanks(pair) + "; ";
    }
    if (pairs.size() >= 2) pairs.resize(pairs.size() - 2);
    return pairs;
}
