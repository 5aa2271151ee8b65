/*
 * Keeps the completion words in a list that is never changed once published, and fills it from a
 * text file. Changes build a new list and swap the shared pointer under the mutex, so a reader
 * goes on using the list it holds.
 */
#include "script/js_word_list.h"

#include "platform/files.h"
#include "script/js_editor.h"

JsWordList g_js_word_list;

std::shared_ptr<const JsWordList::Words> JsWordList::words() const {
    std::lock_guard lock(mutex_);
    return words_;
}

void JsWordList::append(const Words& more) {
    std::lock_guard lock(mutex_);
    // Copying happens under the lock too; otherwise two appends at once could both start from the
    // same list and one would lose its words.
    auto next = std::make_shared<Words>(*words_);
    next->insert(next->end(), more.begin(), more.end());
    words_ = std::move(next);
}

void JsWordList::clear() {
    std::lock_guard lock(mutex_);
    words_ = std::make_shared<const Words>();
}

Text js_default_word_list() {
    return "for false function return replace round random window while else exec this true toUpperCase "
           "toUTCString test toString if indexOf pwd pass password switch setFullYear document getTime "
           "getDay join length case compile break new navigator match max min";
}

void js_load_word_list() {
    const Text path = files::config_path("JavaScript.txt");
    if (!files::file_exists(path)) files::write_file(path, js_default_word_list());
    auto bytes = files::read_file(path);
    if (!bytes) return;
    const Text text = bytes_as_text(*bytes);
    // Every single blank separates: two blanks in a row give an empty word.
    JsWordList::Words words;
    std::size_t from = 0;
    // The text "a  b" gives "a", "" and "b", and an empty file gives one empty word, so readers
    // must skip empty words.
    for (;;) {
        std::size_t blank = text.find(' ', from);
        words.push_back(text.substr(from, blank == Text::npos ? Text::npos : blank - from));
        if (blank == Text::npos) break;
        from = blank + 1;
    }
    g_js_word_list.append(words);
}
