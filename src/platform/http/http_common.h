// Pieces both Windows HTTP layers share: the request header list with the ADDREQ flag rules,
// proxy lists ("http=host:port https=..."), and a registry of live handles so a stale or
// foreign handle fails instead of crashing. Private to src/platform/http.
#pragma once
#include "platform/http/curl_core.h"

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

// A handle's object; each layer derives its session, connection and request from it.
struct Object {
    enum Kind { session, connect, request } kind;
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

constexpr DWORD ERROR_INCORRECT_HANDLE_TYPE = 12018;

// The live object of a handle when it is of the kind asked for; else null and the last error.
template <class T> T* find_handle(Handles<Object>& handles, const void* h, Object::Kind kind);

// What a request keeps of its response.
struct Response {
    bool requested = false; // the request is out, its answer not yet taken
    bool sent = false;      // the answer's headers are in
    std::string raw;        // header lines as received (each ended by CR LF), status line first
    int status = 0;
    std::string reason;
};

// A session's or connection's object holding its shared state (requests keep it alive).
template <class State, Object::Kind K> struct Holder : Object {
    Holder() : Object(K) {}
    std::shared_ptr<State> state = std::make_shared<State>();
};

// A layer's request: its headers, its response, and the connection it sends on. The request that
// sent last owns the connection's body; it gives the connection up when it goes.
template <class ConnState> struct RequestBase : Object {
    RequestBase() : Object(request) {}
    ~RequestBase() override {
        if (conn && conn->owner == static_cast<const void*>(this)) {
            conn->conn.release();
            conn->owner = nullptr;
        }
    }
    bool owns_body() const { return response.sent && conn->owner == static_cast<const void*>(this); }
    std::shared_ptr<ConnState> conn;
    HeaderList headers;
    Response response;
};

constexpr DWORD ERROR_INCORRECT_HANDLE_STATE = 12019;

// HttpAddRequestHeaders' work once the request is found: false and the last error on failure.
bool add_headers(HeaderList& list, bool given, const std::string& text, DWORD modifiers);
// Closing a handle of either layer.
bool close_handle(Handles<Object>& handles, const void* h);

// The body calls of both layers (WinHttpQueryDataAvailable/WinHttpReadData, InternetReadFile).
template <class R> bool body_available(R* r, DWORD* available, bool wininet);
template <class R> bool body_read(R* r, void* buffer, DWORD to_read, DWORD* read, bool wininet);

// Writes the request; false and the layer's error number on failure.
bool send(curl_core::Connection& conn, const curl_core::Request& req, const curl_core::Options& opt,
          curl_core::CookieHook* cookies, Response* out, bool wininet);
// Waits for the answer to a request send() wrote and keeps its headers; false and the layer's
// error number on failure.
bool receive(curl_core::Connection& conn, Response* out, bool wininet);
// send() and receive().
bool run(curl_core::Connection& conn, const curl_core::Request& req, const curl_core::Options& opt,
         curl_core::CookieHook* cookies, Response* out, bool wininet);

// The text of a query level (numbers shared by WinHTTP and WinINet: 5, 19, 20, 21, 22, 33).
// false and the last error when the level is unknown or the header is not there.
bool query_text(const Response& r, DWORD level, std::string* text);
// A DWORD answer (HTTP_QUERY_FLAG_NUMBER) into the caller's buffer.
bool number_out(const std::string& text, void* buffer, DWORD* size);

// Fills a caller's buffer the Windows way: too small (or none) fails with
// ERROR_INSUFFICIENT_BUFFER and the size needed, terminator included; on success *size is the
// length without it. unit is 1 for char and 2 for UTF-16 data.
bool copy_out(const void* data, DWORD bytes, unsigned unit, void* buffer, DWORD* size);

void set_error(DWORD e);

template <class T> T* find_handle(Handles<Object>& handles, const void* h, Object::Kind kind) {
    Object* o = handles.find(h);
    if (!o || o->kind != kind) {
        set_error(o ? ERROR_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<T*>(o);
}

template <class R> bool body_available(R* r, DWORD* available, bool wininet) {
    if (!r->owns_body()) {
        set_error(ERROR_INCORRECT_HANDLE_STATE);
        return false;
    }
    std::size_t n = 0;
    if (!r->conn->conn.available(&n)) {
        set_error(curl_core::win_error(r->conn->conn.failure(), wininet));
        return false;
    }
    if (available) *available = DWORD(n < 0x7FFFFFFF ? n : 0x7FFFFFFF);
    return true;
}

template <class R> bool body_read(R* r, void* buffer, DWORD to_read, DWORD* read, bool wininet) {
    if (read) *read = 0;
    if (!r->owns_body()) {
        set_error(ERROR_INCORRECT_HANDLE_STATE);
        return false;
    }
    std::size_t got = 0;
    if (!r->conn->conn.read(buffer, to_read, &got)) {
        set_error(curl_core::win_error(r->conn->conn.failure(), wininet));
        return false;
    }
    if (read) *read = DWORD(got);
    return true;
}

} // namespace http_common
