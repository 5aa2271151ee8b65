// A subject text prepared for matching: its UTF-8 form, the text it was decoded from, and a map
// from UTF-8 offsets back to UTF-16 units (what FirstIndex counts) and to byte offsets in that text.
#pragma once
#include "platform/regexp/buffers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbscript {

class Subject {
  public:
    // The text is UTF-8 already; source offsets are its own byte offsets.
    static std::shared_ptr<const Subject> from_utf8(std::string utf8);
    // GBK bytes, decoded as the code-page services decode them; source offsets are GBK bytes.
    // Decoded in `parts` parts on the worker threads; 0: one part for a small text, parts of
    // about a quarter of a megabyte from a megabyte on.
    static std::shared_ptr<const Subject> from_gbk(std::string_view gbk, unsigned parts = 0);

    std::string_view utf8() const { return {text_, size_}; }
    std::size_t size() const { return size_; }
    // The text as it was given (the GBK bytes, or the UTF-8 itself): what source offsets count in.
    std::string_view source() const { return gbk_ ? std::string_view(source_.get(), source_size_) : utf8(); }
    // True when the text is valid UTF-8 by construction (decoded here), so need not be checked.
    bool valid_utf8() const { return gbk_; }

    struct Offsets {
        std::size_t utf16 = 0;
        std::size_t source = 0;
    };
    // `u8` must lie on a character boundary (every match offset does).
    Offsets offsets_at(std::size_t u8) const;
    // The same for `to` (>= from), walking on from a boundary whose offsets are known.
    Offsets offsets_from(std::size_t from, Offsets at, std::size_t to) const;

  private:
    struct Mark {
        std::uint32_t u8, utf16, source; // subjects stay below 4 GiB
    };
    Subject() = default;

    const char* text_ = nullptr; // the UTF-8 text, in utf8_ or buffer_
    std::size_t size_ = 0;
    std::string utf8_;
    Buffer buffer_;
    Buffer source_; // the GBK bytes
    std::size_t source_size_ = 0;
    bool gbk_ = false;
    std::vector<Mark> marks_;          // character boundaries about every kStep bytes, in order
    std::vector<std::size_t> singles_; // UTF-8 offsets of non-ASCII characters that came from one GBK byte
};

} // namespace vbscript
