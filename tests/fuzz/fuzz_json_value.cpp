// JsonValue edited by a stream of commands, printed and read back.
// links: toolbox_regexjson
#include "fuzz_util.h"
#include "regexjson/json_parser.h"
#include "regexjson/json_value.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    JsonParser p;
    std::vector<JsonValue> values(4);
    for (int steps = 0; !in.rest.empty() && steps < 64; ++steps) {
        // Storing a value into itself doubles it: keep the values small.
        for (auto& x : values)
            if (x.save_bytes().size() > (1u << 16)) x.clear();
        std::uint8_t op = in.byte();
        JsonValue& v = values[op >> 6];
        JsonValue& w = values[(op >> 4) & 3];
        int index = int(std::int8_t(in.byte()));
        switch (op & 15) {
        case 0:
            v = p.parse(in.part());
            break;
        case 1:
            v.set_member(in.part(), w);
            break;
        case 2:
            v.append(w);
            break;
        case 3:
            v.set_item(index, w);
            break;
        case 4:
            w = v.item(index);
            break;
        case 5:
            w = v.member(in.part());
            break;
        case 6:
            v.remove_member(in.part());
            break;
        case 7:
            v.set_string(in.part());
            break;
        case 8:
            v.set_double(double(index) / 7);
            break;
        case 9:
            v.set_long(index);
            break;
        case 10:
            v.load_bytes(in.part());
            break;
        case 11:
            v.append_bytes(to_bytes(in.part()));
            break;
        case 12:
            v.set_member_bytes(in.part(), to_bytes(in.part()));
            break;
        case 13:
            v.set_raw(in.part(), in.part());
            break;
        case 14: {
            std::vector<Text> names;
            v.member_names(names);
            v.items();
            v.as_int();
            v.as_double();
            break;
        }
        case 15:
            w = p.parse(p.to_text(v, index & 1, index & 2));
            break;
        }
    }
    for (auto& v : values)
        p.to_text(v);
    return 0;
}
