/*
 * Sets up the page's Scintilla editors and handles typing, margin clicks and searching in them.
 * Editor 1 is prepared with its formatted sample, editors 2 to 6 when the tab page changes. Text
 * is GBK in the program but UTF-8 in Scintilla, so words and search keys are converted before they
 * are sent. Completion reads the shared word list, and the search remembers its position between
 * clicks.
 */
#include "script/page/js_editor.h"

#include "platform/codepage.h"
#include "script/js_editor.h"
#include "script/js_format.h"
#include "script/js_word_list.h"
#include "script/page/js_load.h"
#include "script/page/sci.h"

#include <string>

int g_js_find_position = 0;

namespace {

ui::Unit editor_number(int n) {
    return ui::ctl("代码编辑框" + std::to_string(n));
}

// Red sits in the lowest byte, as Scintilla expects: rgb(128, 0, 0) is 0x000080.
std::intptr_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

void set_property(const ui::Unit& editor, const char* key, const char* value) {
    editor.sci(sci::SCI_SETPROPERTY, reinterpret_cast<std::uintptr_t>(key),
               reinterpret_cast<std::intptr_t>(value));
}

struct Marker {
    int number, symbol;
    std::intptr_t fore, back;
};

struct Style {
    int style;
    std::intptr_t fore;
};

} // namespace

void js_setup_editor(const ui::Unit& e) {
    using namespace sci;
    e.sci(SCI_SETMARGINTYPEN, 0, SC_MARGIN_NUMBER);
    e.sci(SCI_SETMARGINSENSITIVEN, 0, 1);
    e.sci(SCI_SETMARGINWIDTHN, 0, 35);
    e.sci(SCI_SETMARGINWIDTHN, 1, 13);
    set_property(e, "fold", "1");
    set_property(e, "fold.compact", "0");
    e.sci(SCI_SETMARGINWIDTHN, 2, 13);
    // Margin 2 shows only the folding markers, numbers 25 to 31, which are the ones the table
    // below defines.
    e.sci(SCI_SETMARGINMASKN, 2, static_cast<std::intptr_t>(SC_MASK_FOLDERS));
    constexpr unsigned kLineNumberStyle = 33;
    e.sci(SCI_STYLESETFORE, kLineNumberStyle, rgb(128, 0, 0));
    e.sci(SCI_STYLESETBACK, kLineNumberStyle, rgb(255, 255, 255));
    // Scintilla reports clicks only for a sensitive margin; without this a click on a fold mark
    // would never lead to js_editor_margin_clicked.
    e.sci(SCI_SETMARGINSENSITIVEN, 2, 1);
    e.sci(SCI_SETFOLDFLAGS, 16);
    e.sci(SCI_SETLEXER, 3);
    // Properties set before a lexer exists stay with the document and never reach the new lexer.
    set_property(e, "fold", "1");
    set_property(e, "fold.compact", "0");
    e.sci_text_arg(
        SCI_SETKEYWORDS, 0,
        "var and break do else elseif end for function if in local not or repeat return then until "
        "while require self class unpack print new else this ( ) { } ; ");
    e.sci_text_arg(SCI_SETKEYWORDS, 1, "window navigator document location");

    const std::intptr_t white = rgb(255, 255, 255), grey = rgb(128, 128, 128);
    const Marker markers[] = {{31, 14, white, grey},          {30, 12, white, grey}, {29, 9, white, grey},
                              {28, 10, rgb(255, 0, 0), grey}, {25, 13, white, grey}, {26, 15, white, grey},
                              {27, 11, white, grey}};
    for (const Marker& m : markers) {
        e.sci(SCI_MARKERDEFINE, static_cast<std::uintptr_t>(m.number), m.symbol);
        e.sci(SCI_MARKERSETFORE, static_cast<std::uintptr_t>(m.number), m.fore);
        e.sci(SCI_MARKERSETBACK, static_cast<std::uintptr_t>(m.number), m.back);
    }
    const Style styles[] = {{2, rgb(0, 126, 0)},   {1, rgb(0, 126, 0)},  {4, rgb(255, 0, 0)},
                            {5, rgb(0, 0, 255)},   {16, rgb(255, 0, 0)}, {10, rgb(86, 18, 110)},
                            {6, rgb(0, 128, 128)}, {34, rgb(255, 0, 0)}, {35, rgb(144, 0, 255)}};
    for (const Style& s : styles) {
        e.sci(SCI_STYLESETFORE, static_cast<std::uintptr_t>(s.style), s.fore);
        e.sci(SCI_STYLESETBACK, static_cast<std::uintptr_t>(s.style), white);
    }
}

void js_setup_main_editor(const Text& sample) {
    ui::Unit editor = editor_number(1);
    editor.sci(sci::SCI_AUTOCSETAUTOHIDE, 1);
    js_setup_editor(editor);
    editor.set_text(js_format_code(sample, false));
}

// The set-up writes fixed values only, so repeating it at each page change leaves an editor in the
// same state.
void on_js_editor_tabs_page_changing() {
    for (int n = 2; n <= 6; ++n)
        js_setup_editor(editor_number(n));
}

// Encodes the code point as UTF-8 by hand and converts that to GBK. U+4E2D takes the three-byte
// branch: 0x4E2D >> 12 is 4, giving E4, then the next two groups of six bits give B8 and AD. A
// code point out of range gives an empty text.
Text js_typed_character(const ui::Event& e) {
    if (!e.text.empty() || e.arg1 <= 0 || e.arg1 > 0x10FFFF) return e.text;
    auto cp = static_cast<std::uint32_t>(e.arg1);
    std::string utf8;
    if (cp < 0x80) {
        utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (cp >> 18));
        utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return codepage::utf8_to_gbk(utf8);
}

void js_editor_char_added(int n, const Text& ch) {
    ui::Unit editor = editor_number(n);
    auto col =
        editor.sci(sci::SCI_GETCOLUMN, static_cast<std::uintptr_t>(editor.sci(sci::SCI_GETCURRENTPOS)));
    // Column 0 means the caret stands at a line start, as after a line break, so there is nothing
    // to complete.
    if (col == 0 || ch.size() != 1) return; // a double-byte character matches no word
    // The shared pointer keeps this list alive while the loop handles messages, even if another
    // list is published meanwhile.
    std::shared_ptr<const JsWordList::Words> words = g_js_word_list.words();
    Text list;
    for (const Text& word : *words) {
        // The empty test must come before word[0]. The comparison is case-sensitive and looks at
        // the first byte only: with the default words, "d" offers just "document".
        if (word.empty() || word[0] != ch[0]) continue;
        list += word + " ";
        // Shown again after every word, so the list grows while the loop runs.
        std::string shown = codepage::gbk_to_utf8(list.substr(0, list.find_last_not_of(' ') + 1));
        editor.sci_text_arg(sci::SCI_AUTOCSHOW, static_cast<std::uintptr_t>(col), shown);
        ui::process_pending_messages();
    }
}

void js_editor_margin_clicked(int n, std::int64_t position) {
    ui::Unit editor = editor_number(n);
    auto line = editor.sci(sci::SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(position));
    // Only a line that heads a fold carries this flag; clicks beside other lines do nothing.
    if (editor.sci(sci::SCI_GETFOLDLEVEL, static_cast<std::uintptr_t>(line)) & sci::SC_FOLDLEVELHEADERFLAG)
        editor.sci(sci::SCI_TOGGLEFOLD, static_cast<std::uintptr_t>(line));
}

void on_js_find_clicked() {
    int page = js_current_editor_page();
    if (page < 0) return;
    ui::Unit editor = editor_number(page + 1);
    auto length = editor.sci(sci::SCI_GETLENGTH);
    // Starts over at the top once the position reaches the end, which also covers a switch to an
    // editor with shorter text. Searching "a b a" for "a" selects 0 to 1, then 4 to 5, and the
    // third click finds position 5 equal to the length and begins at 0 again.
    if (g_js_find_position >= length) g_js_find_position = 0;
    std::string wanted = codepage::gbk_to_utf8(ui::ctl("编辑框_关键字").text());
    sci::TextToFind find{{g_js_find_position, static_cast<long>(length)}, wanted.c_str(), {0, 0}};
    // Scintilla fills chrgText only on a match. Without one the range is set to 0, which moves the
    // caret to the start and makes the next click search from the top.
    if (editor.sci(sci::SCI_FINDTEXT, sci::SCFIND_MATCHCASE, reinterpret_cast<std::intptr_t>(&find)) < 0)
        find.chrgText = {0, 0};
    editor.sci(sci::SCI_SETSEL, static_cast<std::uintptr_t>(find.chrgText.cpMin), find.chrgText.cpMax);
    g_js_find_position = static_cast<int>(find.chrgText.cpMax);
}
