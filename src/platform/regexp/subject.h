// A subject text prepared for matching: its UTF-8 form, and a map from UTF-8 offsets back to
// UTF-16 units (what FirstIndex counts) and to byte offsets in the text it was decoded from.
#pragma once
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
    static std::shared_ptr<const Subject> from_gbk(std::string_view gbk);

    const std::string& utf8() const { return utf8_; }
    std::size_t size() const { return utf8_.size(); }

    struct Offsets {
        std::size_t utf16 = 0;
        std::size_t source = 0;
    };
    // `u8` must lie on a character boundary (every match offset does).
    Offsets offsets_at(std::size_t u8) const;

  private:
    struct Mark {
        std::size_t u8, utf16, source, singles;
    };
    class Builder;
    Subject() = default;

    std::string utf8_;
    bool gbk_ = false;
    std::vector<Mark> marks_;          // the first character boundary at or after each kStep bytes
    std::vector<std::size_t> singles_; // UTF-8 offsets of non-ASCII characters that came from one GBK byte
};

} // namespace vbscript
