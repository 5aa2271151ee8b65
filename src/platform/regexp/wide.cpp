// Runs patterns through PCRE2's 32-bit library, one code unit per code point, while callers give
// and get UTF-8 byte offsets. A compiled WideCode is built first; a WideSearcher then uses its
// code pointer on each search, so the WideCode must outlive the searcher. The searcher keeps the
// decoded subject and its offset table between searches and translates positions through that
// table in both directions.
#define PCRE2_CODE_UNIT_WIDTH 32
#include "platform/regexp/wide.h"
#include "platform/regexp/translate.h"
#include "platform/regexp/utf8.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdlib>

namespace vbscript {

// Exactly kMaxCompiledSize still passes; one byte more returns null, which PCRE2 reports as a
// failed allocation.
void* compile_malloc(std::size_t size, void*) {
    return size > kMaxCompiledSize ? nullptr : std::malloc(size);
}

void compile_free(void* block, void*) {
    std::free(block);
}

std::unique_ptr<WideCode> WideCode::compile(std::string_view utf8_pattern, std::uint32_t options,
                                            std::uint32_t nest_limit, int& error) {
    std::u32string p;
    if (!decode_utf8(utf8_pattern, p)) {
        error = PCRE2_ERROR_UTF8_ERR1;
        return nullptr;
    }
    pcre2_general_context* memory = pcre2_general_context_create(compile_malloc, compile_free, nullptr);
    pcre2_compile_context* context = pcre2_compile_context_create(memory);
    pcre2_set_parens_nest_limit(context, nest_limit);
    PCRE2_SIZE at = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), options, &error, &at, context);
    // The compiled code holds its own copy of the allocator functions, so both contexts can go
    // before it does.
    pcre2_compile_context_free(context);
    pcre2_general_context_free(memory);
    if (!code) return nullptr;
    std::unique_ptr<WideCode> wide(new WideCode);
    wide->code_ = code;
    // A JIT failure is not an error: search() then runs the interpreter.
    wide->jit_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    return wide;
}

WideCode::~WideCode() {
    pcre2_code_free(static_cast<pcre2_code*>(code_));
}

std::uint32_t WideCode::capture_count() const {
    std::uint32_t n = 0;
    pcre2_pattern_info(static_cast<pcre2_code*>(code_), PCRE2_INFO_CAPTURECOUNT, &n);
    return n;
}

WideSearcher::WideSearcher(const WideCode& code, std::uint32_t depth_limit, std::uint32_t heap_limit_kib)
    : code_(code) {
    auto* context = pcre2_match_context_create(nullptr);
    // The depth and heap limits bind only the interpreter; JIT code is bounded by its stack and
    // the match limit.
    pcre2_set_depth_limit(context, depth_limit);
    pcre2_set_heap_limit(context, heap_limit_kib);
    if (code.jit_) {
        auto* stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
        if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
        stack_ = stack;
    }
    context_ = context;
    data_ = pcre2_match_data_create_from_pattern(static_cast<pcre2_code*>(code.code_), nullptr);
}

WideSearcher::~WideSearcher() {
    pcre2_match_data_free(static_cast<pcre2_match_data*>(data_));
    pcre2_match_context_free(static_cast<pcre2_match_context*>(context_));
    if (stack_) pcre2_jit_stack_free(static_cast<pcre2_jit_stack*>(stack_));
}

bool WideSearcher::prepare(const Subject& s) {
    if (subject_ == &s) return true;
    // Forgotten before decoding, so a failed decode cannot leave partial tables that pass for this
    // subject's.
    subject_ = nullptr;
    text_.clear();
    u8_of_.clear();
    if (!decode_utf8(s.utf8(), text_, &u8_of_)) return false;
    subject_ = &s;
    return true;
}

int WideSearcher::search(const Subject& s, std::size_t start, std::uint32_t match_limit) {
    if (!prepare(s)) return PCRE2_ERROR_UTF8_ERR1;
    auto* context = static_cast<pcre2_match_context*>(context_);
    auto* data = static_cast<pcre2_match_data*>(data_);
    auto* code = static_cast<pcre2_code*>(code_.code_);
    pcre2_set_match_limit(context, match_limit);
    // For "aéb" the table is 0, 1, 3, 4, so start 3 gives index 2; an offset inside a character,
    // such as 2, moves up to the next one.
    std::size_t from =
        std::size_t(std::lower_bound(u8_of_.begin(), u8_of_.end(), std::uint32_t(start)) - u8_of_.begin());
    auto subject = reinterpret_cast<PCRE2_SPTR>(text_.data());
    int rc = code_.jit_
                 ? pcre2_jit_match(code, subject, text_.size(), from, PCRE2_NO_UTF_CHECK, data, context)
                 : pcre2_match(code, subject, text_.size(), from, PCRE2_NO_UTF_CHECK, data, context);
    if (rc < 0) return rc;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    std::size_t n = 2 * std::size_t(pcre2_get_ovector_count(data));
    ovector_.resize(n);
    // The table's last entry is the text's size, so a match ending there converts too: in "aéb",
    // 2..3 becomes 3..4. Groups that took no part stay PCRE2_UNSET.
    for (std::size_t k = 0; k < n; ++k)
        ovector_[k] = ov[k] == PCRE2_UNSET ? PCRE2_UNSET : u8_of_[ov[k]];
    return rc;
}

} // namespace vbscript
