#include "web/http_client_common.h"
#include "platform/codepage.h"
#include "platform/http/wininet.h"

#include <cstdlib>

namespace {

bool is_lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

char lower_char(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool ends_deleted(const Text& pair) {
    if (pair.size() < 9) return false;
    Text tail = pair.substr(pair.size() - 9);
    return tail == "=deleted;" || tail == "=DELETED;" || tail == "=Deleted;";
}

// The pairs of the "Set-Cookie:" lines: from 11 characters after the marker to the next ";"
// (kept). A line without ";" ends the pair at its line break, and the pair gets its ";", so a
// cookie without attributes never swallows the lines after it.
template <class F> void each_set_cookie_pair(const Text& headers, F f) {
    std::size_t pos = gbk_find(headers, "Set-Cookie:", 0, true);
    while (pos != Text::npos) {
        std::size_t start = pos + 11;
        std::size_t semi = headers.find(';', start);
        std::size_t eol = headers.find_first_of("\r\n", start);
        std::size_t next_from;
        Text pair;
        if (semi != Text::npos && (eol == Text::npos || semi < eol)) {
            pair = headers.substr(start, semi - start + 1);
            next_from = semi;
        } else if (eol != Text::npos || semi == Text::npos) {
            std::size_t end = eol == Text::npos ? headers.size() : eol;
            pair = headers.substr(start, end - start) + ";";
            next_from = end;
        } else {
            break;
        }
        f(trim_leading_blanks(pair));
        pos = gbk_find(headers, "Set-Cookie:", next_from, true);
    }
}

// Items of a cookie text split at ";", leading blanks removed, empty items left out.
template <class F> void each_item(const Text& text, F f) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t semi = text.find(';', start);
        Text item = trim_leading_blanks(text.substr(start, semi == Text::npos ? Text::npos : semi - start));
        if (!item.empty()) f(item);
        if (semi == Text::npos) break;
        start = semi + 1;
    }
}

} // namespace

std::size_t gbk_find(const Text& hay, const Text& needle, std::size_t from, bool ignore_case) {
    if (needle.empty()) return from <= hay.size() ? from : Text::npos;
    std::size_t i = 0;
    while (i < from && i < hay.size())
        i += is_lead(static_cast<unsigned char>(hay[i])) ? 2 : 1;
    for (; i + needle.size() <= hay.size(); i += is_lead(static_cast<unsigned char>(hay[i])) ? 2 : 1) {
        std::size_t k = 0;
        if (ignore_case)
            while (k < needle.size() && lower_char(hay[i + k]) == lower_char(needle[k]))
                ++k;
        else
            while (k < needle.size() && hay[i + k] == needle[k])
                ++k;
        if (k == needle.size()) return i;
    }
    return Text::npos;
}

Text ascii_lower(Text s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (is_lead(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        s[i] = lower_char(s[i]);
    }
    return s;
}

Text ascii_upper(Text s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (is_lead(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        if (s[i] >= 'a' && s[i] <= 'z') s[i] = char(s[i] - 32);
    }
    return s;
}

Text trim_leading_blanks(const Text& s) {
    std::size_t i = s.find_first_not_of(' ');
    return i == Text::npos ? Text() : s.substr(i);
}

Text trim_blanks(const Text& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == Text::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

ByteSet utf8_to_utf16_bytes(const ByteSet& bytes) {
    std::u16string w = codepage::MultiByteToWideChar(65001, bytes_as_text(bytes));
    ByteSet out((w.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < w.size(); ++i) {
        out[2 * i] = std::uint8_t(w[i] & 0xFF);
        out[2 * i + 1] = std::uint8_t(w[i] >> 8);
    }
    return out;
}

Text utf16_bytes_to_text(const ByteSet& bytes) {
    std::u16string w;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t u = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (u == 0) break;
        w += u;
    }
    return codepage::WideCharToMultiByte(936, w);
}

Text utf8_bytes_to_text(const ByteSet& bytes) {
    return utf16_bytes_to_text(utf8_to_utf16_bytes(bytes));
}

ByteSet text_to_utf16_bytes(const Text& text, unsigned code_page, int* characters) {
    if (characters) *characters = 0;
    if (text.empty()) return {};
    std::u16string w = codepage::MultiByteToWideChar(code_page, bytes_as_text(to_bytes(text)));
    ByteSet out((w.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < w.size(); ++i) {
        out[2 * i] = std::uint8_t(w[i] & 0xFF);
        out[2 * i + 1] = std::uint8_t(w[i] >> 8);
    }
    if (characters) *characters = int(w.size());
    return out;
}

bool split_url(Text url, Text* scheme, Text* host, int* port, Text* path) {
    if (url.empty()) return false;
    Text sch = "http://";
    std::size_t host_start = 0;
    if (url.size() >= 8) {
        if (ascii_lower(url.substr(0, 8)) == "https://") {
            sch = "https://";
            host_start = 8;
        } else if (ascii_lower(url.substr(0, 7)) == "http://") {
            host_start = 7;
        }
    }
    std::size_t slash = url.find('/', host_start);
    if (slash == Text::npos) {
        url += "/";
        slash = url.size() - 1;
    }
    // The port's ":" is looked for a few characters before the "/", but never in the scheme.
    std::size_t from = slash >= host_start + 7 ? slash - 7 : host_start;
    std::size_t colon = url.find(':', from);
    int p;
    std::size_t host_end;
    if (colon == Text::npos || colon > slash) {
        p = sch == "https://" ? 443 : 80;
        host_end = slash;
    } else {
        p = std::atoi(url.substr(colon + 1, slash - colon - 1).c_str());
        if (p >= 1 && p < 11) p = 80;
        host_end = colon;
    }
    if (scheme) *scheme = sch;
    if (host) *host = url.substr(host_start, host_end - host_start);
    if (port) *port = p;
    if (path) *path = url.substr(slash);
    return true;
}

Text normalise_url(const Text& url) {
    if (url.size() < 8) return "http://" + url;
    if (ascii_lower(url.substr(0, 8)) != "https://" && ascii_lower(url.substr(0, 7)) != "http://")
        return "http://" + url;
    return url;
}

void cookie_store_merge_set_cookies(CookieStoreRef s, const Text& headers, bool keep) {
    bool changed = false;
    each_set_cookie_pair(headers, [&](const Text& pair) {
        std::size_t eq = pair.find('=');
        if (eq == Text::npos) return;
        Text key = "; " + pair.substr(0, eq + 1);
        bool deleted = ends_deleted(pair);
        std::size_t found = gbk_find(s.store, key);
        if (found == Text::npos) {
            if (!deleted) {
                s.store += pair + " ";
                changed = true;
            }
            return;
        }
        bool empty_value = eq + 2 == pair.size();
        if (keep && empty_value) return;
        std::size_t next = s.store.find("; ", found + key.size() - 1);
        if (next == Text::npos) return;
        if (deleted) {
            if (keep) return;
            s.store.erase(found + 1, next + 1 - (found + 1));
        } else {
            s.store.replace(found + 2, next + 1 - (found + 2), pair);
        }
        changed = true;
    });
    if (changed) s.length = int(s.store.size());
}

Text cookie_store_sent_text(const Text& store, int length) {
    if (length < 4 || std::size_t(length) > store.size()) return {};
    return store.substr(2, std::size_t(length) - 4);
}

Text cookie_store_replace(CookieStoreRef s, const Text& text) {
    Text t = text;
    if (t.rfind("; ", 0) != 0) t = "; " + t;
    if (t.size() < 2 || t.substr(t.size() - 2) != "; ") {
        bool blank = t.back() == ' ';
        if (t.back() != ';') t += ";";
        if (!blank) t += " ";
    }
    s.store = t;
    s.length = int(t.size());
    return text;
}

Text cookie_store_value(const Text& store, const Text& name, bool with_name) {
    if (name.empty()) return {};
    std::size_t found = gbk_find(store, "; " + name);
    if (found == Text::npos) return {};
    std::size_t start = found + 2;
    std::size_t semi = store.find(';', start + name.size());
    if (semi == Text::npos) return {};
    std::size_t from = with_name ? start : start + name.size() + 1;
    return from <= semi ? store.substr(from, semi - from) : Text();
}

bool cookie_store_merge(CookieStoreRef s, const Text& text) {
    if (text.empty()) return false;
    bool changed = false;
    each_item(text, [&](const Text& item) {
        std::size_t eq = item.find('=');
        if (eq == Text::npos) return;
        Text key = "; " + item.substr(0, eq + 1);
        std::size_t found = gbk_find(s.store, key);
        if (found == Text::npos) {
            s.store += item + "; ";
            changed = true;
            return;
        }
        std::size_t next = s.store.find("; ", found + key.size() - 1);
        if (next == Text::npos) return;
        s.store.replace(found + 2, next - (found + 2), item);
        changed = true;
    });
    if (changed) s.length = int(s.store.size());
    return changed;
}

bool cookie_store_delete(CookieStoreRef s, const Text& text) {
    if (text.empty()) return false;
    bool changed = false;
    each_item(text, [&](const Text& item) {
        Text key = "; " + item.substr(0, item.find('=')) + "=";
        std::size_t found = gbk_find(s.store, key);
        if (found == Text::npos) return;
        std::size_t next = s.store.find("; ", found + key.size() - 1);
        if (next == Text::npos) return;
        s.store.erase(found, next - found);
        changed = true;
    });
    if (changed) s.length = int(s.store.size());
    return changed;
}

void system_store_set_cookies(const Text& url, const Text& headers, bool keep) {
    each_set_cookie_pair(headers, [&](const Text& pair) {
        std::size_t eq = pair.find('=');
        if (eq == Text::npos) return;
        Text name = pair.substr(0, eq);
        Text value = pair.substr(eq + 1, pair.size() - eq - 2);
        if (ends_deleted(pair)) {
            if (keep) return;
            value.clear();
        } else if (keep && trim_leading_blanks(value).empty()) {
            return;
        }
        wininet::InternetSetCookieA(url.c_str(), name.c_str(), value.c_str());
    });
}

void system_store_cookie_text(const Text& url, const Text& text) {
    if (text.empty()) return;
    each_item(text, [&](const Text& item) {
        std::size_t eq = item.find('=');
        if (eq == Text::npos) return;
        wininet::InternetSetCookieA(url.c_str(), item.substr(0, eq).c_str(), item.substr(eq + 1).c_str());
    });
}

Text system_cookie_text(const Text& url) {
    wininet::DWORD size = 0;
    wininet::InternetGetCookieA(url.c_str(), "", nullptr, &size);
    if (size == 0) return {};
    Text buffer(size, ' ');
    if (!wininet::InternetGetCookieA(url.c_str(), "", buffer.data(), &size)) return {};
    return bytes_as_text(to_bytes(buffer.substr(0, size)));
}

Text headers_response_cookies(const Text& headers) {
    Text out;
    each_set_cookie_pair(headers, [&](const Text& pair) {
        if (!ends_deleted(pair)) out += pair + " ";
    });
    if (out.size() >= 2) out.resize(out.size() - 2);
    return out;
}

Text headers_response_cookie(const Text& headers, const Text& name) {
    Text key = "Set-Cookie: " + name + "=";
    std::size_t found = gbk_find(headers, key, 0, true);
    if (found == Text::npos) return {};
    std::size_t start = found + key.size();
    std::size_t end = headers.find_first_of(";\r\n", start);
    return headers.substr(start, end == Text::npos ? Text::npos : end - start);
}

Text headers_redirect_url(const Text& headers, bool absolute, const Text& url, const Text& base) {
    std::size_t found = gbk_find(headers, "Location:", 0, true);
    if (found == Text::npos) return {};
    std::size_t start = found + 9;
    std::size_t crlf = headers.find("\r\n", start);
    if (crlf == Text::npos) return {};
    Text location = trim_blanks(headers.substr(start, crlf - start));
    if (!absolute || location.empty()) return location;
    if (location.rfind("//", 0) == 0) return base.substr(0, base.find("//")) + location; // same scheme
    if (location[0] == '/') return base + location;
    Text lower = ascii_lower(location);
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return location;
    // A bare name replaces the last path segment; a URL without a path gets one.
    std::size_t authority = url.find("://");
    authority = authority == Text::npos ? 0 : authority + 3;
    std::size_t slash = url.rfind('/');
    if (slash == Text::npos || slash < authority) return url + "/" + location;
    return url.substr(0, slash + 1) + location;
}

Text headers_value(const Text& raw_headers, const Text& name) {
    if (raw_headers.empty()) return {};
    std::size_t found = gbk_find(raw_headers, "\r\n" + name + ":", 0, true);
    if (found == Text::npos) return {};
    std::size_t start = found + name.size() + 3;
    std::size_t end = raw_headers.find("\r\n", start);
    if (end == Text::npos) return {};
    return trim_leading_blanks(raw_headers.substr(start, end - start));
}

int headers_content_length(const Text& raw_headers) {
    std::size_t found = gbk_find(raw_headers, "Content-Length:", 0, true);
    if (found == Text::npos) return -1;
    std::size_t start = found + 15;
    std::size_t end = raw_headers.find("\r\n", start);
    return std::atoi(raw_headers.substr(start, end == Text::npos ? Text::npos : end - start).c_str());
}
