/*
 * Matches, replaces, fetches a source text from a URL, searches the source box and restores the
 * saved state at start-up. Matching and fetching run on threads of their own, which read their
 * input from the controls and count themselves in g_regex_threads_done when they end. Replacing
 * and fetching share one input panel: the button that opens it sets g_input_panel_tag, and the
 * confirm handler chooses the action by that tag.
 */
#include "regexjson/page/regex_page.h"
#include "codec/converters.h"
#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/files.h"
#include "platform/http/plain_read.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "regexjson/page/regex_pending.h"
#include "regexjson/regex_object.h"

#include <mutex>
#include <string>
#include <vector>

// True once a fetch has filled the source box, false again when the box is emptied. The two
// re-decoding buttons do nothing while it is false. Atomic because the fetch thread sets it and UI
// handlers read it.
std::atomic<bool> g_source_from_url{false};
// Goes up once for each match or fetch run that ends, failed matches included. A replace is not
// counted.
std::atomic<int> g_regex_threads_done{0};

namespace {

// The input panel's purpose: "替换" or "获取网络源码". The runtime's labels have no tag to
// carry it, so the page keeps it here; the confirm handler reads it. UI thread only.
Text g_input_panel_tag;
// Find state of on_regex_find_clicked (UI thread only).
Text g_find_last_text;
int g_find_last_hit = 0; // 1-based position of the last hit, 0 = from the start

Text bool_text(bool b) {
    return b ? "真"_gbk : "假"_gbk;
}
// Anything other than "真" reads as false, an empty setting included.
bool text_bool(const Text& t) {
    return t == "真"_gbk;
}

// Byte offset of the first `what` at or after `from` that starts on a character boundary of
// the GBK text (a byte search alone would also find trail bytes); npos when there is none.
std::size_t gbk_find(const Text& text, const Text& what, std::size_t from) {
    if (what.empty()) return Text::npos;
    // The walk starts at 0 even when from is larger, because a byte from 0x81 up may be a lead or
    // a trail byte and only stepping from the start tells which. In D6 D0 D6 D0 a search for D0 D6
    // visits offsets 0 and 2 and finds nothing, where a byte search would hit at 1.
    for (std::size_t i = 0; i + what.size() <= text.size();) {
        if (i >= from && text.compare(i, what.size(), what) == 0) return i;
        unsigned char c = text[i];
        // A lead byte at the very end of the text counts as one byte, so the step never passes the
        // end.
        i += (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    }
    return Text::npos;
}

// Compares only at character boundaries, stepping as gbk_find does. Replaced text is not scanned
// again, so a replacement may contain the searched text. An empty from copies the text unchanged.
Text gbk_replace_all(const Text& text, const Text& from, const Text& to) {
    Text out;
    for (std::size_t i = 0; i < text.size();) {
        if (!from.empty() && text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
            continue;
        }
        unsigned char c = text[i];
        std::size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
        out.append(text, i, len);
        i += len;
    }
    return out;
}

// Stands for a line break in the saved pattern, because an INI value is a single line.
// regex_save_settings puts it in and regex_page_init_thread takes it out, so both must use this
// same mark.
const Text& line_break_mark() {
    static const Text mark = "【#换行符标志】"_gbk;
    return mark;
}

// What the page says when a call's backtracking went past the matcher's budget.
Text match_stopped_text() {
    return "【正则匹配中止】回溯次数超出限制，请检查正则语句是否有误！"_gbk;
}

void show_info(const Text& text, const Text& title) {
    ui::message_box(text, title, ui::MB_ICONINFORMATION);
}

} // namespace

Text regex_read_setting(const Text& key) {
    return ini::read(files::config_path("config.ini"), "正则调试"_gbk, key);
}

void regex_write_setting(const Text& key, const Text& value) {
    ini::write(files::config_path("config.ini"), "正则调试"_gbk, key, value);
}

// ---- match ----

int on_regex_match_clicked(ui::Event&) {
    if (ui::ctl("编辑框_正则文本").text().empty()) {
        show_info("【正则语句】不能为空！"_gbk, "提示"_gbk);
        return 1;
    }
    // The thread reads the controls itself. The settings are saved without waiting for it, so they
    // are kept even when the pattern turns out to be wrong.
    ui::start_thread(regex_match_thread_entry);
    regex_save_settings();
    return 1;
}

// The source text goes to a file of its own, as it may be long and have many lines; the pattern
// and the three options go to config.ini.
void regex_save_settings() {
    files::write_file(files::config_path("正则调试源文本.txt"_gbk), ui::ctl("编辑框_源文本").text());
    regex_write_setting("正则文本"_gbk,
                        gbk_replace_all(ui::ctl("编辑框_正则文本").text(), "\r\n", line_break_mark()));
    regex_write_setting("全局"_gbk, bool_text(ui::ctl("选择框_全局").checked()));
    regex_write_setting("区分大小写"_gbk, bool_text(ui::ctl("选择框_区分大小写").checked()));
    regex_write_setting("多行模式"_gbk, bool_text(ui::ctl("选择框_多行模式").checked()));
}

void regex_match_thread_entry() {
    regex_match_thread();
}

void regex_match_thread() {
    RegexObject regex;
    // The input is copied here, so edits made while the match runs do not affect it.
    Text pattern = ui::ctl("编辑框_正则文本").text();
    Text source = ui::ctl("编辑框_源文本").text();
    bool case_sensitive = ui::ctl("选择框_区分大小写").checked();
    bool multiline = ui::ctl("选择框_多行模式").checked();
    bool global = ui::ctl("选择框_全局").checked();
    // Only a failed or stopped run leaves here, with the result list untouched. A run that finds
    // nothing goes on and shows a single "匹配失败" row.
    if (!regex.execute(pattern, source, case_sensitive, multiline, global, false)) {
        // A pattern that backtracks without end is stopped by the matcher's limit; say so
        // rather than blame the pattern's syntax.
        show_info(regex.stopped_by_limit() ? match_stopped_text()
                                           : "【正则创建失败】请检查正则语句是否有误！"_gbk,
                  "提示"_gbk);
        ++g_regex_threads_done;
        return;
    }
    // A second click may start a second run before the first has shown its result; each run
    // puts its result into the list whole, columns and rows, before the other begins to.
    static std::mutex list_in_use;
    // Taken after the matching, so two runs can match side by side and wait for each other only to
    // fill the list.
    std::lock_guard<std::mutex> hold(list_in_use);
    ui::ctl("选择夹3").set_current(2);
    ui::Unit button = ui::ctl("超级按钮_匹配");
    button.set_enabled(false);
    ui::Unit list = ui::ctl("超级列表框_匹配结果");
    list.clear();
    list.set_column_width(1, 100);
    // The first two columns, number and match, stay. The later ones belong to the submatches of an
    // earlier run; each removal moves the next one to index 2, so the index does not advance.
    while (list.column_count() > 2)
        list.remove_column(2);

    // The rows go to the list in one block, so that a hundred thousand matches do not hold
    // the window up.
    int count = regex.match_count(), subs = regex.submatch_count();
    // Submatch j needs j + 2 columns. With two submatches, j = 1 brings the list from 2 columns to
    // 3 and j = 2 to 4.
    for (int j = 1; j <= subs; ++j)
        if (list.column_count() < j + 2)
            list.insert_column(list.column_count(), "子匹配文本"_gbk + std::to_string(j), 100);
    std::vector<std::vector<Text>> rows;
    rows.reserve(std::size_t(count ? count : 1));
    for (int i = 1; i <= count; ++i) {
        // The cells follow the column order: number, whole match, then submatches 1 to subs.
        // Matches and submatches are counted from 1.
        std::vector<Text> row;
        row.reserve(std::size_t(subs) + 2);
        row.push_back(std::to_string(i));
        row.push_back(regex.match_text(i));
        for (int j = 1; j <= subs; ++j)
            row.push_back(regex.submatch_text(i, j));
        rows.push_back(std::move(row));
    }
    if (count == 0) rows.push_back({Text(), "匹配失败"_gbk});
    list.set_rows(std::move(rows));
    button.set_enabled(true);
    ++g_regex_threads_done;
}

// ---- replace and the input panel ----

int on_regex_replace_clicked(ui::Event&) {
    if (ui::ctl("编辑框_正则文本").text().empty() || ui::ctl("编辑框_源文本").text().empty()) {
        show_info("源文本或正则文本不能为空"_gbk, Text());
        return 1;
    }
    ui::ctl("编辑框_输入框").set_text(Text());
    // Must be set each time the panel is used here, since the fetch button uses the same panel and
    // leaves its own tag.
    g_input_panel_tag = "替换"_gbk;
    ui::ctl("标签_输入框").set_text("$1 = 第一个子匹配文本\r\n$2 = 第二个子匹配文本\r\n以此类推..."_gbk);
    ui::Unit panel = ui::ctl("图片框_输入框");
    panel.move(60, 112);
    // Toggles, so a second click on the button closes the panel again.
    panel.set_visible(!panel.visible());
    ui::ctl("编辑框_输入框").set_focus();
    return 1;
}

int on_regex_web_url_clicked(ui::Event&) {
    // Offers the address saved by the last fetch, with the scheme that regex_complete_url may have
    // added.
    ui::ctl("编辑框_输入框").set_text(regex_read_setting("URL地址"_gbk));
    g_input_panel_tag = "获取网络源码"_gbk;
    ui::ctl("标签_输入框").set_text("请输入URL地址："_gbk);
    ui::Unit panel = ui::ctl("图片框_输入框");
    panel.move(160, 112);
    panel.set_visible(!panel.visible());
    ui::ctl("编辑框_输入框").set_focus();
    return 1;
}

int on_input_panel_confirm_clicked(ui::Event&) {
    // Hidden first, so the panel does not stay open over the page during a long replace.
    ui::ctl("图片框_输入框").set_visible(false);
    if (g_input_panel_tag == "获取网络源码"_gbk) {
        int id = 0;
        start_native_thread(regex_fetch_source_thread_entry, 0, &id);
    }
    if (g_input_panel_tag == "替换"_gbk) {
        // A replace over a big text takes long: the window keeps painting meanwhile. The
        // object is made on the thread that uses it. A failure (out of memory) has shown its
        // message box and ends the replace.
        bool stopped = false;
        // stopped is captured by reference because regex lives only inside the lambda, while the
        // message about the limit is shown after it.
        if (!ui::run_busy([&stopped] {
                RegexObject regex;
                // The options are fixed: in the argument order that regex_match_thread uses, not
                // case sensitive, multiline and global. The page's check boxes for them are not
                // read here.
                regex.execute(ui::ctl("编辑框_正则文本").text(), ui::ctl("编辑框_源文本").text(), false, true,
                              true, false);
                ui::ctl("编辑框_替换结果").set_text(regex.replace(ui::ctl("编辑框_输入框").text()));
                stopped = regex.stopped_by_limit();
            }))
            return 1;
        ui::ctl("选择夹3").set_current(3);
        if (stopped) show_info(match_stopped_text(), "提示"_gbk);
    }
    return 1;
}

int on_input_panel_cancel_clicked(ui::Event&) {
    ui::ctl("图片框_输入框").set_visible(false);
    return 1;
}

int on_input_panel_key_up(ui::Event& e) {
    // Key 13 does the same as the confirm button, key 27 the same as the cancel button.
    if (e.arg1 == 13) return on_input_panel_confirm_clicked(e);
    if (e.arg1 == 27) ui::ctl("图片框_输入框").set_visible(false);
    return 1;
}

int on_regex_tutorial_clicked(ui::Event&) {
    regex_pending_shell_open(settings::get("regex_tutorial_url"));
    return 1;
}

// ---- fetching a page ----

int start_native_thread(NativeThreadRoutine routine, int parameter, int* thread_id) {
    static std::atomic<int> next_id{1};
    // The number is a counter of this function, not the system's thread id. It is stored before
    // the thread starts, so the caller's variable is set by the time the routine runs. A null
    // thread_id is allowed.
    int id = next_id++;
    if (thread_id) *thread_id = id;
    ui::start_thread([routine, parameter] { routine(parameter); });
    return id;
}

void regex_fetch_source_thread_entry(int) {
    regex_fetch_source_thread();
}

// Compares a lowercased copy of the start, so a scheme in capitals is recognized too, and an
// address that has one comes back with its case unchanged. A text shorter than the prefix just
// compares unequal.
Text regex_complete_url(const Text& url) {
    auto lower_prefix = [&](std::size_t n) {
        Text p = url.substr(0, n);
        for (auto& c : p)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return p;
    };
    // An "https://" address keeps its scheme: "http://https://..." could never be fetched.
    if (lower_prefix(7) == "http://" || lower_prefix(8) == "https://") return url;
    return "http://" + url;
}

void regex_fetch_source_thread() {
    Text url = regex_complete_url(ui::ctl("编辑框_输入框").text());
    ui::Unit button = ui::ctl("超级按钮_网络URL");
    button.set_enabled(false);
    ByteSet body = http_plain_read(url);
    // The encoding choice is read after the download, so a change made while waiting still counts.
    Text text = ui::ctl("单选框_UTF8编码").checked() ? enc_utf8_bytes_to_ansi(body) : bytes_as_text(body);
    // A failed read and an empty page look the same here; both put the message into the source box
    // in place of the text.
    if (text.empty()) text = "获取网络源码失败，请检查网络是否通畅"_gbk;
    ui::ctl("编辑框_源文本").set_text(text);
    // The text just set is never empty, so on_regex_source_changed has no reason to clear the flag
    // in answer to it.
    g_source_from_url = true;
    button.set_enabled(true);
    regex_write_setting("URL地址"_gbk, url);
    ++g_regex_threads_done;
}

// ---- source box: re-decoding, local file, find, select all ----

ByteSet regex_text_to_utf8_bytes(const Text& text) {
    // Goes from GBK to UTF-16 and from there to UTF-8.
    return enc_utf16_to_utf8_bytes(enc_ansi_to_unicode_bytes(text));
}

int on_regex_utf8_clicked(ui::Event&) {
    if (!g_source_from_url) return 1;
    ui::Unit box = ui::ctl("编辑框_源文本");
    // Takes the box's text as raw bytes and reads them as UTF-8, for a page that was fetched with
    // the wrong choice. The bytes E4 B8 AD, shown as GBK garbage, become "中".
    box.set_text(enc_utf8_bytes_to_ansi(to_bytes(box.text())));
    return 1;
}

int on_regex_gbk_clicked(ui::Event&) {
    if (!g_source_from_url) return 1;
    ui::Unit box = ui::ctl("编辑框_源文本");
    // The opposite of the UTF-8 button: "中" becomes its UTF-8 bytes E4 B8 AD, which are then shown
    // as GBK text.
    box.set_text(bytes_as_text(regex_text_to_utf8_bytes(box.text())));
    return 1;
}

int on_regex_source_changed(ui::Event&) {
    if (ui::ctl("编辑框_源文本").text().empty()) g_source_from_url = false;
    return 1;
}

int on_regex_local_file_clicked(ui::Event&) {
    ui::Unit dialog = ui::ctl("通用对话框1");
    dialog.set_int("type", 0);
    dialog.set_prop_text("filter", "文本类型文件|*.txt;*.ini;*.htm;*.asp;*.php;*.html|所有文件|*.*"_gbk);
    dialog.click();
    Text file = dialog.text();
    // Leaving the dialog without a file keeps the source box as it is, while a chosen file that
    // cannot be read empties it.
    if (!dialog.get_int("confirmed") || file.empty()) return 1;
    auto data = files::read_file(file);
    ui::ctl("编辑框_源文本").set_text(data ? bytes_as_text(*data) : Text());
    return 1;
}

int on_regex_find_clicked(ui::Event&) {
    Text what = ui::ctl("编辑框_查找内容").text();
    if (what.empty()) return 1;
    // A changed search text starts again from the top; the same text continues after the last hit.
    if (what != g_find_last_text) g_find_last_hit = 0;
    ui::Unit box = ui::ctl("编辑框_源文本");
    std::size_t at = gbk_find(box.text(), what, std::size_t(g_find_last_hit));
    if (at != Text::npos) {
        box.set_selection(int(at), int(what.size()));
        // Stored as offset + 1, so the next search begins one byte after the start of this hit and
        // overlapping hits are found: "aa" in "aaa" hits at 0, then at 1. After a miss the
        // position goes back to 0, and the next click starts from the top.
        g_find_last_hit = int(at) + 1;
    } else {
        g_find_last_hit = 0;
    }
    box.set_focus();
    g_find_last_text = what;
    return 1;
}

int on_regex_find_key_up(ui::Event& e) {
    if (e.arg1 == 13) on_regex_find_clicked(e);
    return 1;
}

int on_regex_source_key_down(ui::Event& e) {
    if (e.arg2 == 1 && e.arg1 == 65) ui::ctl("编辑框_源文本").set_selection(0, -1);
    return 1;
}

// ---- start-up ----

void regex_page_init_thread_entry() {
    regex_page_init_thread();
}

// Restores what regex_save_settings wrote, along with the tree's visibility and the quote option.
// Options that were not saved as "真" come up unchecked, and without a saved source file the box is
// empty.
void regex_page_init_thread() {
    regex_pending_open_pattern_database(files::config_path("date.mdb"));
    ui::ctl("树型框1").set_visible(text_bool(regex_read_setting("树型框可视"_gbk)));
    regex_pending_fill_tree_children("0");
    ui::ctl("编辑框_正则文本")
        .set_text(gbk_replace_all(regex_read_setting("正则文本"_gbk), line_break_mark(), "\r\n"));
    ui::ctl("选择框_全局").set_checked(text_bool(regex_read_setting("全局"_gbk)));
    ui::ctl("选择框_多行模式").set_checked(text_bool(regex_read_setting("多行模式"_gbk)));
    ui::ctl("选择框_区分大小写").set_checked(text_bool(regex_read_setting("区分大小写"_gbk)));
    auto source = files::read_file(files::config_path("正则调试源文本.txt"_gbk));
    ui::ctl("编辑框_源文本").set_text(source ? bytes_as_text(*source) : Text());
    ui::ctl("选择框_替换引号").set_checked(text_bool(regex_read_setting("替换引号"_gbk)));
    regex_pending_js_load_word_list();
}

void register_regex_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(regex_page_json));
    // Keeps each name beside its function. The name is only a string, so a mismatch between the
    // two columns would still compile.
    struct Binding {
        const char* name;
        ui::Handler handler;
    } bindings[] = {
        {"on_regex_match_clicked", on_regex_match_clicked},
        {"on_regex_replace_clicked", on_regex_replace_clicked},
        {"on_regex_web_url_clicked", on_regex_web_url_clicked},
        {"on_input_panel_confirm_clicked", on_input_panel_confirm_clicked},
        {"on_input_panel_cancel_clicked", on_input_panel_cancel_clicked},
        {"on_input_panel_key_up", on_input_panel_key_up},
        {"on_regex_tutorial_clicked", on_regex_tutorial_clicked},
        {"on_regex_local_file_clicked", on_regex_local_file_clicked},
        {"on_regex_find_clicked", on_regex_find_clicked},
        {"on_regex_find_key_up", on_regex_find_key_up},
        {"on_regex_source_key_down", on_regex_source_key_down},
        {"on_regex_source_changed", on_regex_source_changed},
        {"on_regex_gbk_clicked", on_regex_gbk_clicked},
        {"on_regex_utf8_clicked", on_regex_utf8_clicked},
    };
    for (auto& b : bindings)
        ui::register_handler(b.name, b.handler);
}
