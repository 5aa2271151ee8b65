// The database stand-in driven by a stream of commands, then reopened; and opening any file bytes.
// links: toolbox_platform_edb
#include "fuzz_util.h"
#include "platform/edb/edb.h"
#include "platform/files.h"

#include <cstring>

namespace {
int next_int(FuzzInput& in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | in.byte();
    int out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    static const std::string path = fuzz_scratch_path("db.edb");
    std::uint8_t first = in.byte();
    if (first == 0xFF) {
        files::write_file(path, in.rest);
        edb::Database db;
        if (db.open(path)) {
            db.record_count();
            db.read_text(1);
        }
        return 0;
    }
    edb::Database db;
    if (!db.create(path)) return 0;
    for (int steps = 0; !in.rest.empty() && steps < 64; ++steps) {
        switch (in.byte() % 8) {
        case 0:
            db.append({to_bytes(in.part()), to_bytes(in.part())});
            break;
        case 1:
            db.skip(next_int(in));
            break;
        case 2:
            db.go_to(next_int(in));
            break;
        case 3:
            db.go_first();
            break;
        case 4:
            db.write(next_int(in), in.part());
            break;
        case 5:
            db.read_text(next_int(in));
            break;
        case 6: {
            int field = in.byte() % 4;
            Text want = in.part();
            db.find([&](const edb::Database& d) { return d.read_text(field) == want; });
            break;
        }
        case 7:
            db.open(path, in.part());
            break;
        }
    }
    return 0;
}
