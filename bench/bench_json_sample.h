// The generated JSON document of the JSON benchmarks: records of every kind of value, `bytes`
// long or a record more. ASCII with "\u" escapes, so that Python and simdjson (both UTF-8
// only) read the same bytes.
#pragma once
#include <string>

inline std::string bench_json_sample(std::size_t bytes) {
    std::string s;
    s.reserve(bytes + 4096);
    s += "{\"generated\":true,\"records\":[\n";
    for (long i = 0; s.size() < bytes; ++i) {
        if (i) s += ",\n";
        std::string n = std::to_string(i);
        s += "  {\"id\":" + n + ",\"name\":\"user_" + n + "\",\"email\":\"user" + n +
             "@example.com\",\"active\":" + (i % 3 ? "true" : "false") +
             ",\"score\":" + std::to_string(i % 1000) + "." + std::to_string(i % 97) +
             ",\"tags\":[\"alpha\",\"beta\",\"t" + std::to_string(i % 50) +
             "\"],\"address\":{\"city\":\"\\u5317\\u4eac\",\"street\":\"" + n +
             " Main Street\",\"zip\":\"1000" + std::to_string(i % 10) +
             "\"},\"history\":[{\"ts\":" + std::to_string(1700000000 + i) +
             ",\"v\":-1.5e+3},{\"ts\":" + std::to_string(1700000100 + i) + ",\"v\":" + std::to_string(i % 7) +
             "}],\"note\":null,\"text\":\"line\\nwith \\\"quotes\\\"\"}";
    }
    s += "\n]}\n";
    return s;
}
