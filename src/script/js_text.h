// Text search helpers of the JavaScript page: positions are 1-based byte positions in GBK text;
// double-byte characters are stepped over whole and ignore_case folds ASCII letters only.
#pragma once
#include "platform/text.h"

#include <optional>

// The text left of the first `marker` at or after `start` (0 or less counts as 1); empty when absent.
Text js_text_before(const Text& text, const Text& marker, int start = 0, bool ignore_case = false);
// The text right of the last `marker` that begins at or before `start` (omitted: the text's
// length); empty when absent.
Text js_text_after_last(const Text& text, const Text& marker, std::optional<int> start = std::nullopt,
                        bool ignore_case = false);
// Blanks (spaces) trimmed at both ends.
Text js_trim_blanks(const Text& text);
