// links: toolbox_web
// HTTP clients on loopback against the curl command line in the same run:
//  - a 200 MB body read into memory through each client (goal: at least 0.8x curl's throughput,
//    and the process's peak resident memory during the read at most 1.25x the body: counter
//    peak_x_body);
//  - 1,000 small requests on one kept-alive connection (goal: at most 1.2x curl's time).
// The server is a small thread in this program so it is not the bottleneck.
#include "platform/heap.h"
#include "web/http_client_winhttp_api.h"
#include "web/http_client_winhttp_com.h"
#include "web/http_client_wininet.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

// Stands outside the unnamed namespace to have external linkage, so that other translation units
// can refer to it.
HANDLE g_process_heap = 0;

namespace {

constexpr std::size_t kBig = 200u * 1024 * 1024;
constexpr int kSmallRequests = 1000;

// Runs on a thread of its own for each connection and answers requests in turn until the client
// closes or a write fails. Only heads are read: a request body would be taken for the start of the
// next request.
void serve(int client) {
    // Shared by all connection threads, which only read it.
    static const std::string chunk(1 << 20, 'x');
    std::string in;
    char buf[8192];
    while (true) {
        std::size_t end;
        // A head may arrive in several reads, so bytes are collected until the blank line shows
        // up.
        while ((end = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = read(client, buf, sizeof buf);
            if (n <= 0) {
                close(client);
                return;
            }
            in.append(buf, std::size_t(n));
        }
        std::string request = in.substr(0, end);
        // Removes just the head and its blank line; bytes already read from a following request
        // stay for the next round.
        in.erase(0, end + 4);
        // Any request that doesn't start with "GET /big" gets a body of 2 bytes.
        std::size_t length = request.find("GET /big") == 0 ? kBig : 2;
        std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
        if (write(client, head.data(), head.size()) < 0) break;
        // A write may take fewer bytes than offered, so left drops by what was really sent. The
        // total must match Content-Length exactly, or the client would misread the next response
        // on this connection.
        for (std::size_t left = length; left > 0;) {
            std::size_t k = std::min(left, length == 2 ? std::size_t(2) : chunk.size());
            ssize_t n = write(client, chunk.data(), k);
            if (n <= 0) {
                close(client);
                return;
            }
            left -= std::size_t(n);
        }
    }
    close(client);
}

int start_server() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(s, 64);
    socklen_t len = sizeof a;
    // The port was left at 0 for bind, which lets the kernel choose a free one; this call reads
    // back which it was.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    // The socket is already listening, so a client that connects before the first accept simply
    // waits in the queue. The socket is captured by value because this function returns while the
    // thread runs on.
    std::thread([s] {
        while (true) {
            int c = accept(s, nullptr, nullptr);
            if (c < 0) return;
            // Head and body go out in separate writes. With Nagle's algorithm on, the 2-byte body
            // could wait for the acknowledgement of the head, and the small requests would measure
            // that delay.
            int nd = 1;
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &nd, sizeof nd);
            std::thread(serve, c).detach();
        }
    }).detach();
    return ntohs(a.sin_port);
}

// Finds the line that begins with the field name. For "VmRSS:   1234 kB", atol skips the blanks
// and stops at the unit, giving 1234; a missing field gives 0.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// Starts a new peak: the resident high-water mark falls back to what is resident now.
long reset_peak_kb() {
    // The temporary stream is closed at the end of this statement, so the reset has reached the
    // kernel before the status is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_kb("VmRSS:");
}

const std::string& base() {
    // The first call starts the server; later calls reuse the same port.
    static const std::string b = "http://127.0.0.1:" + std::to_string(start_server());
    return b;
}

// This client gets the method through a named Text variable. As a non-template, this overload is
// preferred over the template below for this type.
void open_get(HttpClientWinHttpCom& c, const std::string& url) {
    Text v = "GET";
    c.open(v, url);
}
template <class C> void open_get(C& c, const std::string& url) {
    c.open("GET", url);
}

template <class C> void BM_big_body(benchmark::State& state) {
    // Starts the server before the first memory reading and outside the timing.
    base();
    long peak_kb = 0;
    for (auto _ : state) {
        long before_kb = reset_peak_kb();
        {
            // The inner block destroys the client, and the body it holds, before the next
            // iteration takes its baseline.
            C c;
            open_get(c, base() + "/big");
            c.send_text();
            const ByteSet& body = c.response_bytes();
            if (body.size() != kBig) state.SkipWithError("short body");
            benchmark::DoNotOptimize(body.data());
            // Keeps the largest growth over the baseline of any iteration.
            peak_kb = std::max(peak_kb, status_kb("VmHWM:") - before_kb);
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBig));
    // The status file counts in units of 1024 bytes: a growth of 256,000 kB over the body of
    // 204,800 kB gives 1.25.
    state.counters["peak_x_body"] = double(peak_kb) * 1024 / double(kBig);
}

void BM_big_body_curl_cli(benchmark::State& state) {
    // /dev/shm is held in memory, so no disk slows curl down, and --noproxy '*' makes it connect
    // directly whatever the environment says. Starting the process is part of the measured time.
    std::string cmd = "curl -s -o /dev/shm/bench_http_curl_body --noproxy '*' " + base() + "/big";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBig));
}

template <class C> void BM_small_requests(benchmark::State& state) {
    for (auto _ : state) {
        // One client serves all requests of an iteration, which lets it keep its connection; the
        // next iteration begins with a new one.
        C c;
        for (int i = 0; i < kSmallRequests; ++i) {
            open_get(c, base() + "/small");
            c.send_text();
            benchmark::DoNotOptimize(c.response_bytes());
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSmallRequests);
}

void BM_small_requests_curl_cli(benchmark::State& state) {
    // The process id keeps two runs at the same time from sharing a config file.
    std::string config = "/tmp/bench_http_curl_" + std::to_string(getpid()) + ".txt";
    {
        // The block closes the stream, so the whole list is on file before curl reads it. A single
        // curl process fetches all the URLs and can therefore reuse its connection.
        std::ofstream out(config);
        for (int i = 0; i < kSmallRequests; ++i)
            out << "url = \"" << base() << "/small\"\noutput = \"/dev/null\"\n";
    }
    std::string cmd = "curl -s --noproxy '*' --config " + config;
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    std::remove(config.c_str());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kSmallRequests);
}

} // namespace

// Real time is needed here, since much of the work happens in the server's threads or in the curl
// process and is missing from the CPU time of the benchmark's thread.
BENCHMARK(BM_big_body_curl_cli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_TEMPLATE(BM_big_body, HttpClientWinHttpCom)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_big_body, HttpClientWinHttpApi)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_big_body, HttpClientWinInet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_small_requests_curl_cli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_TEMPLATE(BM_small_requests, HttpClientWinHttpCom)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_small_requests, HttpClientWinHttpApi)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_small_requests, HttpClientWinInet)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
