// Patterns too large for the 8-bit PCRE2 library, whose compiled code is held to 64 K units
// by its 2-byte links (a 20,000-way alternation), compiled with the 32-bit library instead,
// whose links are 4 bytes. The subject is searched in its UTF-32 form; offsets in and out
// stay UTF-8 offsets, as everywhere else in this module.
#pragma once
#include "platform/regexp/subject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbscript {

// The allocator both libraries compile with: it refuses a block past kMaxCompiledSize, so that
// a pattern the translation's estimate let through is still never laid out past it.
void* compile_malloc(std::size_t size, void*);
void compile_free(void* block, void*);

class WideCode {
  public:
    // Null when the pattern does not compile; `error` then holds PCRE2's error code.
    static std::unique_ptr<WideCode> compile(std::string_view utf8_pattern, std::uint32_t options,
                                             std::uint32_t nest_limit, int& error);
    ~WideCode();
    WideCode(const WideCode&) = delete;
    WideCode& operator=(const WideCode&) = delete;
    std::uint32_t capture_count() const;

  private:
    friend class WideSearcher;
    WideCode() = default;
    void* code_ = nullptr; // pcre2_code_32
    bool jit_ = false;
};

// Match data, a match context and a JIT stack for one thread, and the UTF-32 form of the last
// subject it searched.
class WideSearcher {
  public:
    WideSearcher(const WideCode& code, std::uint32_t depth_limit, std::uint32_t heap_limit_kib);
    ~WideSearcher();
    WideSearcher(const WideSearcher&) = delete;
    WideSearcher& operator=(const WideSearcher&) = delete;

    // PCRE2's result code for a search from UTF-8 offset `start` under `match_limit`. The
    // subject's UTF-32 form is made at the first search after forget().
    int search(const Subject& s, std::size_t start, std::uint32_t match_limit);
    void forget() { subject_ = nullptr; }
    // The offsets of the last match, in UTF-8 bytes (PCRE2_UNSET for a group that took no part).
    const std::size_t* ovector() const { return ovector_.data(); }

  private:
    bool prepare(const Subject& s);
    const WideCode& code_;
    void* data_ = nullptr;    // pcre2_match_data_32
    void* context_ = nullptr; // pcre2_match_context_32
    void* stack_ = nullptr;   // pcre2_jit_stack_32
    const Subject* subject_ = nullptr;
    std::u32string text_;
    std::vector<std::uint32_t> u8_of_; // UTF-8 offset of each UTF-32 index, and of the end
    std::vector<std::size_t> ovector_;
};

} // namespace vbscript
