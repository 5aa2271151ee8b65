// The completion words of the code editors. Built on the regular-expression page's start-up
// thread and read by the editors on the UI thread: a reader always gets a complete list.
#pragma once
#include "platform/text.h"

#include <memory>
#include <mutex>
#include <vector>

class JsWordList {
  public:
    using Words = std::vector<Text>;
    // The list as last published; never changes under the caller.
    std::shared_ptr<const Words> words() const;
    // Publishes the current words followed by `more` as one new list.
    void append(const Words& more);
    void clear();

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Words> words_ = std::make_shared<const Words>();
};

extern JsWordList g_js_word_list;

// The word-list file's content written when the file is missing.
Text js_default_word_list();
