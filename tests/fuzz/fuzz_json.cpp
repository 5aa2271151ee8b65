// The JSON readers and printer: JsonDocument, JsonParser::parse / parse_own, JsonValue round trips.
// links: toolbox_regexjson
#include "fuzz_util.h"
#include "regexjson/json_document.h"
#include "regexjson/json_parser.h"
#include "regexjson/json_value.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    std::string path = in.part();
    std::string text(in.rest);

    JsonDocument d;
    Text error;
    if (d.parse_text(text, mode & 1, &error, (mode & 2) == 0)) {
        d.get_text(path);
        d.get_int(path);
        d.get_number(path);
        d.get_bool(path);
        d.node_type(path);
        d.array_length(path);
        std::vector<Text> names;
        d.member_names(path, names);
        d.has_path(path);
        JsonDocument copy(d);
        copy.get_text(path);
        JsonParser p;
        JsonValue v;
        if (p.to_values(d, path, v)) p.to_text(v, mode & 4, mode & 8);
    }
    JsonParser p;
    JsonValue v = p.parse(text, &error, (mode & 2) == 0);
    Text printed = p.to_text(v, mode & 4, mode & 8);
    // What the printer writes reads back, and prints the same from then on (a first print may
    // still normalise, as "-0" read as a whole number does). Kept "\u" code units are raw bytes,
    // not GBK text, so only decoded texts are held to this.
    Text reread_error;
    Text second = p.to_text(p.parse(printed, &reread_error), mode & 4, mode & 8);
    Text third =
        reread_error.empty() ? p.to_text(p.parse(second, &reread_error), mode & 4, mode & 8) : Text();
    if ((mode & 2) == 0 && (!reread_error.empty() || third != second)) {
        if (getenv("FUZZ_SHOW"))
            fprintf(stderr, "[%s] -> [%s] -> [%s] -> [%s] error [%s]\n", text.c_str(), printed.c_str(),
                    second.c_str(), third.c_str(), reread_error.c_str());
        std::abort();
    }
    JsonValue own = p.parse_own(text, &error);
    p.to_text(own, mode & 4, mode & 8);
    JsonParser::unescape_text(text);
    JsonParser::escape_text(text);

    // Serialized values from outside bytes.
    JsonValue raw;
    if (raw.load_bytes(std::string_view(text))) {
        std::vector<Text> names;
        raw.member_names(names);
        p.to_text(raw);
        raw.items();
        raw.as_int();
        raw.as_double();
        raw.member(path);
        raw.item(1);
    }
    return 0;
}
