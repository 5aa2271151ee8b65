#include "platform/http/curl_core.h"
#include "platform/http/body_bytes.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace curl_core {
namespace {

thread_local DWORD t_last_error = 0;

constexpr long kReceiveBuffer = 512L * 1024;
constexpr std::size_t kPendingLimit = std::size_t(kReceiveBuffer);
// A response rest that a new request on the same connection still reads in rather than drop.
constexpr curl_off_t kDrainLimit = 64 * 1024;
constexpr long kDrainMs = 250;
// How far ahead of a read's copy the pages of its buffer are faulted in.
constexpr std::uintptr_t kPrefaultAhead = 256 * 1024;

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool has_header(const std::vector<std::string>& headers, std::string_view name) {
    for (auto& h : headers)
        if (starts_with_nocase(h, name) && h.size() > name.size() &&
            (h[name.size()] == ':' || h[name.size()] == ';'))
            return true;
    return false;
}

std::string trim_line_end(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return std::string(s);
}

std::string host_of(const std::string& url) {
    std::string host;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        char* p = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK) host = h;
        if (curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK)
            host += std::string(":") + p;
        curl_free(h);
        curl_free(p);
    }
    curl_url_cleanup(u);
    return host;
}

// A Location value made absolute against the URL it came from; empty when it cannot be.
std::string resolve(const std::string& base, const std::string& location) {
    std::string out;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_URLENCODE) == CURLUE_OK) {
        char* s = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &s, 0) == CURLUE_OK) out = s;
        curl_free(s);
    }
    curl_url_cleanup(u);
    if (!out.starts_with("http://") && !out.starts_with("https://")) out.clear();
    return out;
}

bool host_is_address(const std::string& host) {
    unsigned char buf[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

enum class Resolved { ok, failed, timeout };

// getaddrinfo on a thread of its own, waited for at most ms (<= 0: as long as it takes). A
// resolve that outlives its wait finishes on its own and is dropped.
Resolved resolve_bounded(const std::string& host, long ms, std::vector<std::string>* addresses) {
    struct Job {
        std::mutex mutex;
        std::condition_variable done_cv;
        bool done = false;
        std::vector<std::string> addresses;
    };
    auto job = std::make_shared<Job>();
    auto work = [job, host] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        std::vector<std::string> found;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0) {
            for (addrinfo* a = list; a; a = a->ai_next) {
                char text[INET6_ADDRSTRLEN] = {};
                const void* at =
                    a->ai_family == AF_INET6
                        ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                        : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
                if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
                    inet_ntop(a->ai_family, at, text, sizeof text) &&
                    std::find(found.begin(), found.end(), text) == found.end())
                    found.emplace_back(text);
            }
            freeaddrinfo(list);
        }
        std::lock_guard lock(job->mutex);
        job->addresses = std::move(found);
        job->done = true;
        job->done_cv.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) { // no thread to spare: resolve here, unbounded
        work();
    }
    std::unique_lock lock(job->mutex);
    if (ms > 0) {
        if (!job->done_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return job->done; }))
            return Resolved::timeout;
    } else {
        job->done_cv.wait(lock, [&] { return job->done; });
    }
    *addresses = job->addresses;
    return addresses->empty() ? Resolved::failed : Resolved::ok;
}

void global_init() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

} // namespace

DWORD last_error() {
    return t_last_error;
}
void set_last_error(DWORD e) {
    t_last_error = e;
}

DWORD win_error(Failure f, bool wininet) {
    switch (f) {
    case Failure::none:
        return 0;
    case Failure::invalid_url:
        return 12005;
    case Failure::name_not_resolved:
        return 12007;
    case Failure::cannot_connect:
        return 12029;
    case Failure::timeout:
        return 12002;
    case Failure::connection_reset:
        return wininet ? 12031 : 12030;
    case Failure::connection_aborted:
        return 12030;
    case Failure::invalid_response:
        return 12152;
    case Failure::cert_unknown_ca:
        return 12045;
    case Failure::cert_date:
        return 12037;
    case Failure::cert_name:
        return 12038;
    case Failure::secure_channel:
        return 12157;
    case Failure::redirect_failed:
        return 12156;
    case Failure::internal:
        return 12004;
    }
    return 12004;
}

struct Callbacks {
    static std::size_t header(char* p, std::size_t size, std::size_t n, void* ud) {
        auto* c = static_cast<Connection*>(ud);
        std::size_t len = size * n;
        std::string_view line(p, len);
        c->last_activity_ = std::chrono::steady_clock::now();
        ++c->progress_;
        if (line.starts_with("HTTP/")) {
            // A new header block: an interim 1xx block is replaced by the final one.
            c->raw_.clear();
            c->set_cookies_.clear();
            c->location_.clear();
            c->headers_done_ = false;
            c->status_ = 0;
            c->reason_.clear();
            auto sp = line.find(' ');
            if (sp != std::string_view::npos) {
                std::string_view rest = line.substr(sp + 1);
                int code = 0;
                std::size_t i = 0;
                while (i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9')
                    code = code * 10 + (rest[i++] - '0');
                c->status_ = code;
                if (i < rest.size() && rest[i] == ' ') c->reason_ = trim_line_end(rest.substr(i + 1));
            }
        }
        // Every line is kept ended by CR LF, also from a server that ends its lines with LF alone.
        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
            content.remove_suffix(1);
        c->raw_.append(content);
        c->raw_.append("\r\n");
        if (content.empty()) {
            if (c->status_ >= 200) c->headers_done_ = true;
        } else if (starts_with_nocase(line, "set-cookie:")) {
            c->set_cookies_.push_back(trim_line_end(line.substr(11)));
        } else if (starts_with_nocase(line, "location:")) {
            c->location_ = trim_line_end(line.substr(9));
        }
        return len;
    }

    static std::size_t write(char* p, std::size_t size, std::size_t n, void* ud) {
        auto* c = static_cast<Connection*>(ud);
        const std::size_t all = size * n;
        std::size_t len = all;
        c->last_activity_ = std::chrono::steady_clock::now();
        c->headers_done_ = true;
        ++c->progress_;
        if (c->discard_body_) return all;
        // A waiting read takes the bytes straight into its buffer.
        if (c->target_ && c->target_len_ < c->target_cap_) {
            std::size_t k = std::min(len, c->target_cap_ - c->target_len_);
            c->prefault_target(k);
            std::memcpy(c->target_ + c->target_len_, p, k);
            c->target_len_ += k;
            if (k == len) return all;
            p += k;
            len -= k;
        }
        // The rest waits in pending_. Once a buffer's worth waits there the transfer pauses, so a
        // body is not drawn into memory faster than the reader takes it; pump() resumes it.
        if (c->pending_off_ >= c->pending_.size()) {
            c->pending_.clear();
            c->pending_off_ = 0;
        }
        if (len == all && c->pending_.size() - c->pending_off_ >= kPendingLimit) {
            c->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        c->pending_.append(p, len);
        return all;
    }

    // What goes out: the request's head and its body (a proxy's CONNECT is no part of the request).
    static int debug(CURL*, curl_infotype type, char* data, std::size_t size, void* ud) {
        auto* c = static_cast<Connection*>(ud);
        if (type == CURLINFO_HEADER_OUT) {
            if (!std::string_view(data, size).starts_with("CONNECT ")) c->request_out_ = true;
        } else if (type == CURLINFO_DATA_OUT) {
            c->body_out_ += size;
        }
        return 0;
    }

    static int progress(void* ud, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
        auto* c = static_cast<Connection*>(ud);
        if (double(dlnow) != c->last_dl_ || double(ulnow) != c->last_ul_) {
            c->last_dl_ = double(dlnow);
            c->last_ul_ = double(ulnow);
            c->last_activity_ = std::chrono::steady_clock::now();
        }
        c->uploading_ = ultotal > 0 && ulnow < ultotal;
        return 0;
    }
};

Connection::Connection() {
    global_init();
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
}

Connection::~Connection() {
    cancel();
    curl_slist_free_all(static_cast<curl_slist*>(header_list_));
    curl_slist_free_all(static_cast<curl_slist*>(resolve_list_));
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void Connection::cancel() {
    if (running_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
    running_ = false;
    paused_ = false;
    done_ = true;
}

// The last response may still be ending (its bytes in, its end not yet seen by curl); removing a
// running transfer would close the connection.
void Connection::release() {
    if (running_ && headers_done_) {
        curl_off_t length = -1, got = 0;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_SIZE_DOWNLOAD_T, &got);
        if (length >= 0 && length - got <= kDrainLimit) {
            discard_body_ = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMs);
            long keep = receive_ms_;
            receive_ms_ = kDrainMs; // never wait long on a peer that stalls
            while (pump() && std::chrono::steady_clock::now() < until) {
            }
            receive_ms_ = keep;
        }
    }
    cancel();
}

void Connection::fail(Failure f) {
    if (failure_ == Failure::none) failure_ = f;
}

void Connection::finish(int code) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
    running_ = false;
    paused_ = false;
    done_ = true;
    error_text_ = errbuf_[0] ? errbuf_ : curl_easy_strerror(static_cast<CURLcode>(code));
    switch (code) {
    case CURLE_OK:
        if (!headers_done_) {
            if (status_ > 0)
                headers_done_ = true;
            else
                fail(Failure::invalid_response);
        }
        return;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Also what a reply that is no HTTP at all gives ("HTTP/0.9").
        fail(error_text_.find("HTTP/0.9") != std::string::npos ? Failure::invalid_response
                                                               : Failure::invalid_url);
        return;
    case CURLE_URL_MALFORMAT:
        fail(Failure::invalid_url);
        return;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        fail(Failure::name_not_resolved);
        return;
    case CURLE_COULDNT_CONNECT:
        fail(Failure::cannot_connect);
        return;
    case CURLE_OPERATION_TIMEDOUT:
        fail(Failure::timeout);
        return;
    case CURLE_SSL_CONNECT_ERROR:
        fail(Failure::secure_channel);
        return;
    case CURLE_PEER_FAILED_VERIFICATION: {
        std::string e = error_text_;
        if (e.find("expired") != std::string::npos || e.find("not yet valid") != std::string::npos)
            fail(Failure::cert_date);
        else if (e.find("subject name") != std::string::npos || e.find("host name") != std::string::npos)
            fail(Failure::cert_name);
        else
            fail(Failure::cert_unknown_ca);
        return;
    }
    case CURLE_TOO_MANY_REDIRECTS:
        fail(Failure::redirect_failed);
        return;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        fail(Failure::connection_aborted);
        return;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: {
        long os_errno = 0;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_OS_ERRNO, &os_errno);
        fail(os_errno == ECONNRESET || os_errno == EPIPE ? Failure::connection_reset
                                                         : Failure::connection_aborted);
        return;
    }
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        fail(Failure::invalid_response);
        return;
    default:
        fail(Failure::internal);
        return;
    }
}

void Connection::perform() {
    auto* m = static_cast<CURLM*>(multi_);
    if (paused_) {
        // Waiting on the reader is no idle time of the peer's.
        paused_ = false;
        last_activity_ = std::chrono::steady_clock::now();
        curl_easy_pause(static_cast<CURL*>(easy_), CURLPAUSE_CONT);
    }
    int still = 0;
    curl_multi_perform(m, &still);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &queued))
        if (msg->msg == CURLMSG_DONE) finish(msg->data.result);
}

bool Connection::pump() {
    if (!running_) return false;
    auto* m = static_cast<CURLM*>(multi_);
    std::uint64_t before = progress_;
    perform();
    if (!running_) return false;
    // The send and receive limits are idle timers: they restart with every byte that moves.
    long limit = uploading_ ? send_ms_ : receive_ms_;
    long wait = 1000;
    if (limit > 0) {
        auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          last_activity_)
                        .count();
        if (idle >= limit) {
            cancel();
            fail(Failure::timeout);
            return false;
        }
        wait = std::min<long>(wait, limit - long(idle));
    }
    // Bytes arrived: hand them over before waiting for more.
    if (progress_ != before) return true;
    long t = -1;
    curl_multi_timeout(m, &t);
    if (t >= 0 && t < wait) wait = t;
    if (wait > 0) curl_multi_poll(m, nullptr, 0, int(wait), nullptr);
    return true;
}

bool Connection::begin_hop() {
    const Request& req = req_;
    const Options& opt = opt_;
    CookieHook* cookies = cookies_;
    auto* e = static_cast<CURL*>(easy_);
    if (!e || !multi_) {
        fail(Failure::internal);
        return false;
    }
    curl_easy_reset(e);
    curl_slist_free_all(static_cast<curl_slist*>(header_list_));
    header_list_ = nullptr;
    raw_.clear();
    set_cookies_.clear();
    location_.clear();
    status_ = 0;
    reason_.clear();
    pending_.clear();
    pending_off_ = 0;
    paused_ = false;
    headers_done_ = false;
    discard_body_ = false;
    uploading_ = false;
    request_out_ = false;
    body_out_ = 0;
    done_ = false;
    errbuf_[0] = 0;
    last_ul_ = last_dl_ = 0;
    send_ms_ = opt.send_ms;
    receive_ms_ = opt.receive_ms;
    url_ = req.url;
    const std::string& body = req.body; // curl reads it from req_ while the hop runs

    curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Callbacks::header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Callbacks::write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Callbacks::debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Callbacks::progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    if (opt.connect_ms > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, opt.connect_ms);
    if (!opt.user_agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, opt.user_agent.c_str());

    // An empty proxy text also keeps the environment's proxy variables out.
    curl_easy_setopt(e, CURLOPT_PROXY, opt.proxy.c_str());
    if (!opt.proxy.empty() && (!opt.proxy_user.empty() || !opt.proxy_password.empty())) {
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, opt.proxy_user.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, opt.proxy_password.c_str());
    }
    if (!opt.user.empty() || !opt.password.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(e, CURLOPT_USERNAME, opt.user.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, opt.password.c_str());
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, opt.verify_peer ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, opt.verify_host ? 2L : 0L);
    if (opt.decode)
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    else
        curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);

    bool posts = false;
    const std::string& m = req.method;
    if (m == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (m == "GET" && body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (m == "POST" || !body.empty()) {
        posts = true;
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        if (m != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
    }

    // Only the caller's headers go out: curl's own Accept, Expect and form Content-Type are dropped.
    curl_slist* list = nullptr;
    for (auto& h : req.headers) {
        std::string line = h;
        auto colon = line.find(':');
        if (colon != std::string::npos && line.find_first_not_of(" \t", colon + 1) == std::string::npos)
            line = line.substr(0, colon) + ";"; // an empty value is sent, not taken as removal
        list = curl_slist_append(list, line.c_str());
    }
    if (cookies) {
        std::string c = cookies->cookie_header(req.url);
        if (!c.empty()) list = curl_slist_append(list, ("Cookie: " + c).c_str());
    }
    if (!has_header(req.headers, "Accept")) list = curl_slist_append(list, "Accept:");
    if (posts && !has_header(req.headers, "Content-Type")) list = curl_slist_append(list, "Content-Type:");
    list = curl_slist_append(list, "Expect:");
    header_list_ = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (!resolve_host()) return false;
    last_activity_ = std::chrono::steady_clock::now();
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
        fail(Failure::internal);
        return false;
    }
    running_ = true;
    return true;
}

bool Connection::resolve_host() {
    if (!opt_.resolve_ms) return true;
    // The name curl connects to: the proxy's when there is one, else the URL's.
    std::string target = opt_.proxy.empty() ? req_.url : opt_.proxy;
    if (target.find("://") == std::string::npos) target = "http://" + target;
    std::string host, port;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        char* p = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK) host = h;
        if (curl_url_get(u, CURLUPART_PORT, &p, CURLU_DEFAULT_PORT) == CURLUE_OK) port = p;
        curl_free(h);
        curl_free(p);
    }
    curl_url_cleanup(u);
    // A URL curl cannot take fails in curl, with curl's error; an address needs no resolve.
    if (host.empty() || port.empty() || host.front() == '[' || host_is_address(host)) return true;
    std::vector<std::string> addresses;
    switch (resolve_bounded(host, *opt_.resolve_ms, &addresses)) {
    case Resolved::timeout:
        fail(Failure::timeout);
        return false;
    case Resolved::failed:
        fail(Failure::name_not_resolved);
        return false;
    case Resolved::ok:
        break;
    }
    std::string entry = host + ":" + port + ":";
    for (std::size_t i = 0; i < addresses.size(); ++i)
        entry += (i ? "," : "") + addresses[i];
    curl_slist_free_all(static_cast<curl_slist*>(resolve_list_));
    // The old entry for the name goes first: the addresses may have changed since.
    auto* list = curl_slist_append(nullptr, ("-" + host + ":" + port).c_str());
    list = curl_slist_append(list, entry.c_str());
    resolve_list_ = list;
    curl_easy_setopt(static_cast<CURL*>(easy_), CURLOPT_RESOLVE, list);
    return true;
}

bool Connection::start(const Request& req, const Options& opt, CookieHook* cookies) {
    return send(req, opt, cookies) && receive();
}

bool Connection::send(const Request& req, const Options& opt, CookieHook* cookies) {
    release();
    failure_ = Failure::none;
    error_text_.clear();
    req_ = req;
    opt_ = opt;
    cookies_ = cookies;
    origin_ = host_of(req.url);
    hops_ = 0;
    if (!begin_hop()) return false;
    while (!(request_out_ && body_out_ >= req_.body.size()) && pump()) {
    }
    // Once the request is out (or an answer came before all of it), whatever went wrong went
    // wrong while waiting for the answer.
    if ((request_out_ && body_out_ >= req_.body.size()) || status_ > 0) return true;
    if (failure_ == Failure::none) fail(Failure::cannot_connect);
    return false;
}

bool Connection::wait_headers() {
    while (!headers_done_ && pump()) {
    }
    // A failure after the headers (a cut or reset body) shows when the body is read.
    if (!headers_done_) {
        fail(Failure::invalid_response);
        return false;
    }
    return true;
}

bool Connection::receive() {
    for (;; ++hops_) {
        if (!wait_headers()) return false;
        char* eff = nullptr;
        if (curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff)
            url_ = eff;
        if (cookies_)
            for (auto& sc : set_cookies_)
                cookies_->take_set_cookie(url_, sc);
        bool redirect =
            opt_.follow && failure_ == Failure::none && !location_.empty() &&
            (status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307 || status_ == 308);
        if (!redirect) return true;
        std::string next = resolve(url_, location_);
        if (next.empty()) return true;
        if (hops_ + 1 > opt_.max_redirects) {
            cancel();
            fail(Failure::redirect_failed);
            return false;
        }
        // Read the redirect's own body away so the connection can carry the next hop.
        discard_body_ = true;
        while (pump()) {
        }
        if (failure_ != Failure::none) return false;
        if (status_ == 303 || ((status_ == 301 || status_ == 302) && req_.method == "POST")) {
            if (req_.method != "HEAD") req_.method = "GET";
            req_.body.clear();
        }
        req_.url = next;
        // Credentials stay with the host they were given for.
        if (host_of(next) != origin_) {
            opt_.user.clear();
            opt_.password.clear();
        }
        if (!begin_hop()) return false;
    }
}

void Connection::prefault_target(std::size_t k) {
    auto at = reinterpret_cast<std::uintptr_t>(target_ + target_len_);
    if (at + k <= prefault_end_) return;
    std::uintptr_t from = std::max(at, prefault_end_);
    std::uintptr_t to = std::max(
        at + k, std::min(reinterpret_cast<std::uintptr_t>(target_ + target_cap_), from + kPrefaultAhead));
    body_bytes::prefault(reinterpret_cast<void*>(from), to - from);
    prefault_end_ = to;
}

bool Connection::available(std::size_t* n) {
    while (pending_off_ >= pending_.size() && !done_)
        pump();
    *n = pending_.size() - pending_off_;
    return *n > 0 || failure_ == Failure::none;
}

bool Connection::read(void* buf, std::size_t n, std::size_t* got) {
    *got = 0;
    if (pending_off_ >= pending_.size() && !done_ && n > 0) {
        target_ = static_cast<char*>(buf);
        target_cap_ = n;
        target_len_ = 0;
        aim_prefault(buf);
        while (target_len_ == 0 && pending_off_ >= pending_.size() && !done_)
            pump();
        target_ = nullptr;
        if (target_len_ > 0) {
            *got = target_len_;
            return true;
        }
    }
    std::size_t avail = pending_.size() - pending_off_;
    if (avail == 0) return failure_ == Failure::none;
    std::size_t k = std::min(n, avail);
    body_bytes::prefault(buf, k);
    std::memcpy(buf, pending_.data() + pending_off_, k);
    pending_off_ += k;
    *got = k;
    // Room left: what curl already holds goes straight into the buffer too, without waiting.
    if (k < n && pending_off_ >= pending_.size() && running_) {
        target_ = static_cast<char*>(buf) + k;
        target_cap_ = n - k;
        target_len_ = 0;
        aim_prefault(target_);
        perform();
        target_ = nullptr;
        *got += target_len_;
    }
    return true;
}

void Connection::aim_prefault(const void* buf) {
    // A read that goes on where the last one stopped keeps the pages faulted in for it.
    auto at = reinterpret_cast<std::uintptr_t>(buf);
    if (at < prefault_begin_ || at > prefault_end_) prefault_begin_ = prefault_end_ = at;
}

} // namespace curl_core
