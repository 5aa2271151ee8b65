#include "platform/regexp/buffers.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vbscript {
namespace {

constexpr std::size_t kSmallest = std::size_t(1) << 20; // smaller buffers are not worth keeping
constexpr std::size_t kKept = std::size_t(64) << 20;    // bytes kept at most
constexpr std::size_t kSlack = 2; // a kept buffer serves requests down to 1/kSlack of it

struct Spare {
    char* p;
    std::size_t capacity;
};

std::mutex spare_mutex;
std::vector<Spare>& spares() {
    static auto* v = new std::vector<Spare>; // never destroyed: buffers may come back while the program ends
    return *v;
}

} // namespace

void BufferReturn::operator()(char* p) const {
    if (!p) return;
    if (capacity >= kSmallest) {
        std::lock_guard lock(spare_mutex);
        auto& v = spares();
        std::size_t kept = 0;
        for (auto& s : v)
            kept += s.capacity;
        // Make room by dropping the oldest.
        while (!v.empty() && kept + capacity > kKept) {
            kept -= v.front().capacity;
            delete[] v.front().p;
            v.erase(v.begin());
        }
        if (kept + capacity <= kKept) {
            v.push_back({p, capacity});
            return;
        }
    }
    delete[] p;
}

Buffer take_buffer(std::size_t bytes) {
    if (bytes >= kSmallest) {
        std::lock_guard lock(spare_mutex);
        auto& v = spares();
        // The smallest kept buffer that is large enough and not far too large.
        auto best = v.end();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->capacity >= bytes && it->capacity / kSlack <= bytes &&
                (best == v.end() || it->capacity < best->capacity))
                best = it;
        if (best != v.end()) {
            Buffer b(best->p, BufferReturn{best->capacity});
            v.erase(best);
            return b;
        }
    }
    return Buffer(new char[bytes], BufferReturn{bytes});
}

} // namespace vbscript
