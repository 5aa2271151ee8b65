// Pieces both Windows HTTP layers share: the request header list with the ADDREQ flag rules,
// proxy lists ("http=host:port https=..."), and a registry of live handles so a stale or
// foreign handle fails instead of crashing. Private to src/platform/http.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace http_common {

using DWORD = std::uint32_t;

constexpr DWORD ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD ADDREQ_FLAG_COALESCE_WITH_COMMA = 0x40000000;
constexpr DWORD ADDREQ_FLAG_COALESCE_WITH_SEMICOLON = 0x01000000;
constexpr DWORD ADDREQ_FLAG_REPLACE = 0x80000000;

constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_HANDLE_STATE = 12019;
constexpr DWORD ERROR_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_INVALID_HEADER = 12153;
constexpr DWORD ERROR_HEADER_ALREADY_EXISTS = 12155;
constexpr DWORD ERROR_INVALID_HANDLE = 6;

class HeaderList {
  public:
    // Header lines separated by CR LF, with the ADDREQ flags; 0 or an error number.
    DWORD apply(std::string_view text, DWORD flags);
    bool has(std::string_view name) const;
    std::vector<std::string> lines() const; // "Name: value"
    void clear() { items_.clear(); }

  private:
    struct Item {
        std::string name, value;
    };
    std::vector<Item> items_;
};

// The proxy for a URL's scheme from a WinHTTP/WinINet proxy list; empty for none.
std::string proxy_for(std::string_view list, bool https);

// The value of the first header `name` in a raw header text (status line first), trimmed.
std::string header_value(const std::string& raw, std::string_view name);
// Bytes outside printable ASCII %-escaped, the rest as it is.
std::string escape_url(std::string_view s);
// "http(s)://host:port/object", bytes outside printable ASCII in the object %-escaped.
std::string make_url(bool secure, const std::string& host, unsigned port, const std::string& object);

bool equal_nocase(std::string_view a, std::string_view b);
std::string trim(std::string_view s);

// Live handles of one layer. Objects are owned here and found by their address.
template <class Base> class Handles {
  public:
    template <class T> T* add(std::unique_ptr<T> obj) {
        std::lock_guard lock(mutex_);
        T* p = obj.get();
        items_[p] = std::move(obj);
        return p;
    }
    Base* find(const void* h) {
        std::lock_guard lock(mutex_);
        auto it = items_.find(h);
        return it == items_.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<Base> remove(const void* h) {
        std::lock_guard lock(mutex_);
        auto it = items_.find(h);
        if (it == items_.end()) return nullptr;
        auto obj = std::move(it->second);
        items_.erase(it);
        return obj;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<const void*, std::unique_ptr<Base>> items_;
};

// Fills a caller's buffer the Windows way: too small (or none) fails with
// ERROR_INSUFFICIENT_BUFFER and the size needed, terminator included; on success *size is the
// length without it. unit is 1 for char and 2 for UTF-16 data.
bool copy_out(const void* data, DWORD bytes, unsigned unit, void* buffer, DWORD* size);

} // namespace http_common
