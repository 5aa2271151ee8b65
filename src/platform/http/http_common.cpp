#include "platform/http/http_common.h"
#include "platform/http/curl_core.h"
#include "platform/http/http_syntax.h"

#include <cstdlib>
#include <cstring>

namespace http_common {

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

std::string header_value(const std::string& raw, std::string_view name) {
    std::size_t pos = raw.find('\n');
    while (pos != std::string::npos) {
        std::size_t start = pos + 1;
        std::size_t end = raw.find('\n', start);
        std::string_view line(raw.data() + start, (end == std::string::npos ? raw.size() : end) - start);
        auto colon = line.find(':');
        if (colon != std::string_view::npos && equal_nocase(trim(line.substr(0, colon)), name)) {
            std::string v = trim(line.substr(colon + 1));
            while (!v.empty() && (v.back() == '\r' || v.back() == '\n'))
                v.pop_back();
            return v;
        }
        pos = end;
    }
    return {};
}

std::string escape_url(std::string_view s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string make_url(bool secure, const std::string& host, unsigned port, const std::string& object) {
    std::string url = secure ? "https://" : "http://";
    url += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    url += ":" + std::to_string(port);
    if (object.empty() || object[0] != '/') url += '/';
    return url + escape_url(object);
}

DWORD HeaderList::apply(std::string_view text, DWORD flags) {
    DWORD err = 0;
    while (!text.empty()) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (trim(line).empty()) continue;
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            err = ERROR_INVALID_HEADER;
            continue;
        }
        std::string name = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // A name that is no token, or a lone CR or a NUL in the value, would not stay one header.
        if (!http_syntax::is_token(name) || !http_syntax::is_field_value(value)) {
            err = ERROR_INVALID_HEADER;
            continue;
        }
        auto it = items_.end();
        for (auto i = items_.begin(); i != items_.end(); ++i)
            if (equal_nocase(i->name, name)) {
                it = i;
                break;
            }
        bool found = it != items_.end();
        if (flags & ADDREQ_FLAG_ADD_IF_NEW) {
            if (found)
                err = ERROR_HEADER_ALREADY_EXISTS;
            else
                items_.push_back({name, value});
        } else if (flags & ADDREQ_FLAG_REPLACE) {
            if (found) {
                if (value.empty())
                    items_.erase(it);
                else
                    *it = {name, value};
            } else if ((flags & ADDREQ_FLAG_ADD) && !value.empty()) {
                items_.push_back({name, value});
            } else if (!(flags & ADDREQ_FLAG_ADD)) {
                err = ERROR_HEADER_NOT_FOUND;
            }
        } else if (flags & (ADDREQ_FLAG_COALESCE_WITH_COMMA | ADDREQ_FLAG_COALESCE_WITH_SEMICOLON)) {
            if (found)
                it->value += (flags & ADDREQ_FLAG_COALESCE_WITH_COMMA) ? ", " + value : "; " + value;
            else
                items_.push_back({name, value});
        } else {
            items_.push_back({name, value});
        }
    }
    return err;
}

bool HeaderList::has(std::string_view name) const {
    for (auto& i : items_)
        if (equal_nocase(i.name, name)) return true;
    return false;
}

std::vector<std::string> HeaderList::lines() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (auto& i : items_)
        out.push_back(i.name + ": " + i.value);
    return out;
}

std::string proxy_for(std::string_view list, bool https) {
    std::string plain;
    while (!list.empty()) {
        auto sep = list.find_first_of(" ;");
        std::string_view item = list.substr(0, sep);
        list = sep == std::string_view::npos ? std::string_view() : list.substr(sep + 1);
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (plain.empty()) plain = std::string(item);
            continue;
        }
        if (equal_nocase(item.substr(0, eq), https ? "https" : "http"))
            return std::string(item.substr(eq + 1));
    }
    return plain;
}

void set_error(DWORD e) {
    curl_core::set_last_error(e);
}

bool add_headers(HeaderList& list, bool given, const std::string& text, DWORD modifiers) {
    if (!given) {
        set_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    DWORD err = list.apply(text, modifiers);
    if (err) set_error(err);
    return err == 0;
}

bool close_handle(Handles<Object>& handles, const void* h) {
    if (handles.remove(h)) return true;
    set_error(ERROR_INVALID_HANDLE);
    return false;
}

bool send(curl_core::Connection& conn, const curl_core::Request& req, const curl_core::Options& opt,
          curl_core::CookieHook* cookies, Response* out, bool wininet) {
    *out = Response();
    if (!conn.send(req, opt, cookies)) {
        set_error(curl_core::win_error(conn.failure(), wininet));
        return false;
    }
    out->requested = true;
    return true;
}

bool receive(curl_core::Connection& conn, Response* out, bool wininet) {
    out->requested = false;
    if (!conn.receive()) {
        set_error(curl_core::win_error(conn.failure(), wininet));
        return false;
    }
    out->sent = true;
    out->raw = conn.raw_headers();
    out->status = conn.status();
    out->reason = conn.reason();
    return true;
}

bool run(curl_core::Connection& conn, const curl_core::Request& req, const curl_core::Options& opt,
         curl_core::CookieHook* cookies, Response* out, bool wininet) {
    return send(conn, req, opt, cookies, out, wininet) && receive(conn, out, wininet);
}

bool query_text(const Response& r, DWORD level, std::string* text) {
    text->clear();
    switch (level & 0xFFFF) {
    case 22:
        *text = r.raw;
        break;
    case 21:
        for (char ch : r.raw)
            if (ch == '\n')
                *text += '\0';
            else if (ch != '\r')
                *text += ch;
        break;
    case 19:
        *text = std::to_string(r.status);
        break;
    case 20:
        *text = r.reason;
        return true; // may be empty
    case 5:
        *text = header_value(r.raw, "Content-Length");
        break;
    case 33:
        *text = header_value(r.raw, "Location");
        break;
    default:
        break;
    }
    if (text->empty()) {
        set_error(ERROR_HEADER_NOT_FOUND);
        return false;
    }
    return true;
}

bool number_out(const std::string& text, void* buffer, DWORD* size) {
    if (!size || !buffer || *size < 4) {
        if (size) *size = 4;
        set_error(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    DWORD v = DWORD(std::strtoul(text.c_str(), nullptr, 10));
    std::memcpy(buffer, &v, 4);
    *size = 4;
    return true;
}

bool copy_out(const void* data, DWORD bytes, unsigned unit, void* buffer, DWORD* size) {
    if (!size) {
        curl_core::set_last_error(ERROR_INVALID_PARAMETER);
        return false;
    }
    DWORD need = bytes + unit;
    if (!buffer || *size < need) {
        *size = need;
        curl_core::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(buffer, data, bytes);
    std::memset(static_cast<char*>(buffer) + bytes, 0, unit);
    *size = bytes;
    return true;
}

} // namespace http_common
