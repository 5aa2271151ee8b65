#include "web/page/translate_page.h"
#include "platform/codepage.h"
#include "platform/embedded.h"
#include "web/translate.h"
#include "web/tts.h"

namespace {

ui::Unit source_box() {
    return ui::ctl("编辑框_待翻译文本");
}
ui::Unit result_box() {
    return ui::ctl("编辑框_翻译后文本");
}

} // namespace

int on_translate_clicked(ui::Event&) {
    switch (ui::ctl("组合框_翻译引擎").current()) {
    case 0:
        result_box().set_text(translate_google(source_box().text()));
        break;
    case 1:
        result_box().set_text(translate_signed(source_box().text()));
        break;
    default:
        break;
    }
    return 1;
}

int on_translate_paste_clicked(ui::Event&) {
    source_box().set_text(ui::clipboard_text());
    return 1;
}

int on_translate_clear_clicked(ui::Event&) {
    result_box().set_text({});
    source_box().set_text({});
    return 1;
}

int on_translate_swap_clicked(ui::Event&) {
    Text source = source_box().text(), result = result_box().text();
    source_box().set_text(result);
    result_box().set_text(source);
    return 1;
}

int on_translate_copy_clicked(ui::Event&) {
    ui::set_clipboard_text(result_box().text());
    ui::message_box("数据复制成功"_gbk, "数据复制："_gbk, ui::MB_ICONINFORMATION);
    return 1;
}

int on_translate_speak_clicked(ui::Event&) {
    tts_speak_text(result_box().text());
    return 1;
}

void register_translate_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(web_translate_page_json));
    ui::register_handler("on_translate_clicked", on_translate_clicked);
    ui::register_handler("on_translate_paste_clicked", on_translate_paste_clicked);
    ui::register_handler("on_translate_clear_clicked", on_translate_clear_clicked);
    ui::register_handler("on_translate_swap_clicked", on_translate_swap_clicked);
    ui::register_handler("on_translate_copy_clicked", on_translate_copy_clicked);
    ui::register_handler("on_translate_speak_clicked", on_translate_speak_clicked);
}
