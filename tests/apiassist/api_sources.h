// Reading the embedded declaration sources in tests: lines and declared names.
#pragma once
#include "apiassist/api_data.h"

#include <gtest/gtest.h>

// The lines of a CR LF text whose last line is ended too.
inline std::vector<Text> lines_of(std::string_view item) {
    auto l = api_split(item, "\r\n");
    EXPECT_FALSE(l.empty());
    EXPECT_TRUE(l.back().empty()) << "the last line ends with CR LF too";
    l.pop_back();
    return l;
}

inline bool starts(const Text& s, const Text& p) {
    return s.compare(0, p.size(), p) == 0;
}

// The names declared in a source after `marker`, in order.
inline std::vector<Text> declared(std::string_view src, const Text& marker) {
    std::vector<Text> out;
    for (const auto& l : lines_of(src))
        if (starts(l, marker)) out.push_back(api_trim(api_split(l.substr(marker.size()), ",")[0]));
    return out;
}
