/*
 * Carries out the page's tool buttons on the editor of the current tab: formatting, compressing,
 * unpacking, importing, exporting, fetching, copying and running in a browser. Each handler first
 * asks for the current editor and gives up silently when the tab index is out of range. Results go
 * back into that editor and most outcomes are logged in the status box. The browser is started
 * through a replaceable opener, guarded by a mutex, with xdg-open as the fallback.
 */
#include "script/page/js_tools.h"

#include "codec/escapes.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/http/plain_read.h"
#include "script/js_format.h"
#include "script/js_text.h"
#include "script/page/js_load.h"
#include "script/page/sci.h"
#include "script/script_engine.h"
#include "ui/runtime.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

std::mutex g_opener_mutex;
std::function<void(const Text&)> g_browser_opener;

// Gives an invalid unit when no editor page is current, so callers must test valid() before use.
ui::Unit current_editor() {
    int page = js_current_editor_page();
    return page < 0 ? ui::Unit() : ui::ctl("代码编辑框" + std::to_string(page + 1));
}

void clear_editor(const ui::Unit& editor) {
    editor.sci(sci::SCI_CLEARALL);
    js_log("数据清空完成！"_gbk);
}

// A failed formatter run gives an empty text; the user's code stays rather than vanishing.
void replace_by_formatted(const ui::Unit& editor, bool compress, const Text& done, const Text& failed) {
    bool failure = false;
    Text formatted = js_format_code(editor.text(), compress, &failure);
    if (failure) {
        js_log(failed);
        return;
    }
    editor.set_text(formatted);
    js_log(done);
}

// Shows 通用对话框1 for opening or saving; on cancel tells so and gives an empty path.
Text choose_file(bool save, const Text& cancelled, const Text& title) {
    ui::Unit dialog = ui::ctl("通用对话框1");
    // Clears the path left by an earlier use of the shared dialog, so it is not offered again.
    dialog.set_prop_text("file", {});
    dialog.set_prop_text("filter", "文本文件(*.txt)|*.txt|JS文件(*.js)|*.js"_gbk);
    dialog.set_int("type", save ? 1 : 0);
    dialog.click();
    if (dialog.get_int("confirmed")) return dialog.text();
    ui::message_box(cancelled, title, ui::MB_ICONINFORMATION);
    return {};
}

// The dialog's default extension: a saved name without one gets ".txt".
Text with_default_extension(const Text& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "/a.b/file" becomes "/a.b/file.txt", while "/a/x.js"
    // stays as it is.
    bool has_extension = dot != Text::npos && (slash == Text::npos || dot > slash);
    return has_extension ? path : path + ".txt";
}

constexpr int kNoIcon = 0;

} // namespace

void on_js_format_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    replace_by_formatted(editor, false, "格式化成功！"_gbk, "格式化失败！"_gbk);
}

void on_js_compress_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    replace_by_formatted(editor, true, "代码压缩成功！"_gbk, "代码压缩失败！"_gbk);
}

void on_js_eval_decode_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    ScriptEngine engine;
    // Without the word eval the packed expression yields its source as text instead of running it:
    // eval(f(x)) becomes (f(x)). The unpacking function itself still runs in the local engine.
    Text text = text_replace_pairs(editor.text(), 0, 0, true, "eval", "");
    Text unpacked = engine.eval(text);
    // The packer's own prelude before "(function(" is cut off; without one the text stays whole.
    Text head = js_text_before(unpacked, "(function(");
    // From "var a;(function(){})()" the head is "var a;" and "(function(){})()" remains. The head
    // is also empty when the text begins with the marker, and then nothing is cut.
    if (!head.empty()) unpacked = js_text_after_last(unpacked, head);
    if (unpacked.empty()) {
        // Nothing came out: the packed code stays in the editor.
        js_log("代码解密失败！"_gbk);
        return;
    }
    editor.sci(sci::SCI_CLEARALL);
    std::string utf8 = codepage::gbk_to_utf8(unpacked);
    editor.sci(sci::SCI_SETTEXT, 0, reinterpret_cast<std::intptr_t>(utf8.c_str()));
    // Formatting reads the current editor, so the unpacked text must already be in it. If
    // formatting fails, that is logged and the unpacked text stays unformatted.
    on_js_format_clicked();
    js_log("代码解密成功 注：变量名称无法还原！"_gbk);
}

void on_js_create_function_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    on_js_clear_clicked();
    const Text skeleton =
        "function getpwd(){\r\n\r\n\r\n\r\n\r\nreturn str;//替换为你要返回的变量名\r\n}"_gbk;
    // With "sign" typed as the name, the first line becomes "function sign(){".
    editor.set_text(text_replace_pairs(skeleton, 0, 0, true, "getpwd", ui::ctl("编辑框_新建函数名").text()));
    js_log("function 创建成功！"_gbk);
}

void on_js_clear_clicked() {
    ui::Unit editor = current_editor();
    if (editor.valid()) clear_editor(editor);
}

// Puts the code ahead of the writes so its functions exist when the call runs. A call sign("1")
// takes the place of getpwd(''), and the page writes its result after the heading.
Text js_browser_page(const Text& code, const Text& call) {
    const Text page = "<script type=\"text/javascript\">\r\n"
                      "{js代码}\r\n"
                      "document.write('运行结果：')\r\n"
                      "document.write(\"\\r\"+getpwd('')+\"\\r\")\r\n"
                      "</script>"_gbk;
    return text_replace_pairs(page, 0, 0, false, "{js代码}"_gbk, code, "getpwd('')", call);
}

void on_js_run_browser_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    Text page = js_browser_page(editor.text(), ui::ctl("编辑框_函数编辑").text());
    const Text path = files::config_path("JS.html");
    // The same file is overwritten on each run, and the browser opens only after a successful
    // write, so it never shows an earlier page as this result.
    if (files::write_file(path, page)) js_open_in_browser(path);
}

void on_js_import_file_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    Text path = choose_file(false, "取消导入！"_gbk, "导入操作"_gbk);
    // An empty path means the user cancelled, which choose_file has already reported.
    if (path.empty()) return;
    auto bytes = files::read_file(path);
    if (!bytes) {
        ui::message_box("导入失败！"_gbk, "导入操作"_gbk, ui::MB_ICONERROR);
        return;
    }
    editor.set_text(bytes_as_text(*bytes));
    js_log("数据导入成功！"_gbk);
}

void on_js_export_file_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    Text path = choose_file(true, "取消导出！"_gbk, "导出操作"_gbk);
    if (path.empty()) return;
    // The extension is added here, for the write alone, so a chosen name "code" is saved as
    // "code.txt".
    if (!files::write_file(with_default_extension(path), editor.text())) {
        ui::message_box("保存失败！"_gbk, "保存操作"_gbk, ui::MB_ICONERROR);
        return;
    }
    ui::message_box("保存成功！"_gbk, "保存操作"_gbk, ui::MB_ICONINFORMATION);
    js_log("数据导出成功！"_gbk);
}

void on_js_read_url_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    // Emptied before the request, so the previous code is gone whatever the read returns.
    editor.sci(sci::SCI_CLEARALL);
    Text url = ui::ctl("编辑框1").text();
    // Removes blanks everywhere in the address, not only at its ends.
    std::erase(url, ' ');
    Text text = bytes_as_text(http_plain_read(url));
    if (ui::ctl("选择框1").checked()) text = enc_percent_decode(text, true);
    std::string utf8 = codepage::gbk_to_utf8(text);
    // SCI_ADDTEXT takes an explicit length, so a zero byte in the fetched data does not end the
    // text as it would with SCI_SETTEXT.
    editor.sci(sci::SCI_ADDTEXT, utf8.size(), reinterpret_cast<std::intptr_t>(utf8.data()));
}

void on_js_copy_clicked() {
    ui::Unit editor = current_editor();
    if (!editor.valid()) return;
    Text code = editor.text();
    ui::set_clipboard_text(code);
    // Reads the clipboard back and reports success only when it holds exactly the copied code.
    if (ui::clipboard_text() != code) return;
    ui::message_box("JS数据复制成功，请粘贴到易语言常量"_gbk, "复制成功"_gbk, kNoIcon);
    js_log("复制成功！"_gbk);
}

void on_js_files_dropped(const Text& path) {
    // Read first: a file that cannot be read leaves the editor as it was.
    auto bytes = files::read_file(path);
    if (!bytes) return;
    // A dropped file goes to the first editor, whichever tab is shown.
    ui::Unit editor = ui::ctl("代码编辑框1");
    clear_editor(editor);
    editor.set_text(bytes_as_text(*bytes));
}

void js_module_init() {}

// Passing an empty function brings back the xdg-open fallback.
void js_set_browser_opener(std::function<void(const Text&)> opener) {
    std::lock_guard lock(g_opener_mutex);
    g_browser_opener = std::move(opener);
}

void js_open_in_browser(const Text& path) {
    {
        std::lock_guard lock(g_opener_mutex);
        if (g_browser_opener) {
            // The opener runs with the mutex held, so it must not call js_set_browser_opener or
            // js_open_in_browser itself: both lock the same non-recursive mutex.
            g_browser_opener(path);
            return;
        }
    }
    // The path goes to the opener as its one argument; no shell sees it.
    std::string native = files::to_native(path);
    char program[] = "xdg-open";
    char* argv[] = {program, native.data(), nullptr};
    pid_t pid = 0;
    // The detached thread waits for the child, so it leaves no zombie process and the caller does
    // not block until the opener ends. The pid is captured by value because this function returns
    // first.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0)
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}
