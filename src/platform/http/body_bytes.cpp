#include "platform/http/body_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace body_bytes {
namespace {

constexpr std::size_t kMinPrefault = 64 * 1024;
constexpr std::size_t kPiece = 256 * 1024;
// Past this size the new block's pages are faulted in by several threads at once: the kernel's
// work of finding and clearing pages is most of the cost of copying a large body.
constexpr std::size_t kPerThread = 32u * 1024 * 1024;
constexpr unsigned kMaxThreads = 4;

std::uintptr_t page_size() {
    static const std::uintptr_t size = [] {
        long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? std::uintptr_t(s) : std::uintptr_t(4096);
    }();
    return size;
}

void prefault_in_parallel(std::uint8_t* p, std::size_t n, unsigned threads) {
    const std::size_t mask = page_size() - 1;
    const std::size_t share = ((n + threads - 1) / threads + mask) & ~mask;
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads && i * share < n; ++i) {
        try {
            helpers.emplace_back(prefault, p + i * share, std::min(share, n - i * share));
        } catch (const std::exception&) { // no thread to spare: do its share here
            prefault(p + i * share, std::min(share, n - i * share));
        }
    }
    prefault(p, std::min(share, n));
    for (auto& t : helpers)
        t.join();
}

} // namespace

void prefault(void* p, std::size_t n) {
    if (n < kMinPrefault) return;
    const std::uintptr_t mask = page_size() - 1;
    std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + mask) & ~mask;
    std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~mask;
    // Fails harmlessly (EINVAL) on kernels without it; the copy then faults the pages itself.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

bool reserve(ByteSet& body, std::size_t n) {
    try {
        body.reserve(n);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::uint8_t* grow(ByteSet& body, std::size_t n) {
    const std::size_t at = body.size();
    try {
        if (at + n <= body.capacity()) prefault(body.data() + at, n);
        body.resize(at + n);
    } catch (const std::exception&) {
        return nullptr;
    }
    return body.data() + at;
}

ByteSet copy(const void* data, std::size_t n) {
    ByteSet out;
    if (n == 0) return out;
    out.reserve(n);
    auto* from = static_cast<const std::uint8_t*>(data);
    unsigned threads = unsigned(std::min<std::size_t>(kMaxThreads, n / kPerThread));
    if (threads > 1) {
        static const unsigned spare = std::max(1u, std::thread::hardware_concurrency() / 2);
        threads = std::min(threads, spare);
    }
    if (threads > 1) {
        prefault_in_parallel(out.data(), n, threads);
        out.insert(out.end(), from, from + n);
        return out;
    }
    // Piece by piece, so each piece is copied while its freshly cleared pages are in the cache.
    for (std::size_t done = 0; done < n;) {
        std::size_t k = std::min(kPiece, n - done);
        prefault(out.data() + done, k);
        out.insert(out.end(), from + done, from + done + k);
        done += k;
    }
    return out;
}

} // namespace body_bytes
