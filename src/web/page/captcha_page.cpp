#include "web/page/captcha_page.h"

#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/files.h"
#include "web/captcha_recognizer.h"
#include "web/http_fetch.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace {

// The picture of 动画物体1 (the runtime's picture box does not hand its bytes back).
ByteSet g_object_picture;

CaptchaRecognizer& recognizer() {
    if (!g_captcha_recognizer) g_captcha_recognizer = std::make_unique<CaptchaRecognizer>();
    return *g_captcha_recognizer;
}

// The system's millisecond tick count; differences are taken modulo 2^32 as the counter wraps.
unsigned tick_count() {
    using namespace std::chrono;
    return unsigned(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int elapsed_since(unsigned start) {
    return int(tick_count() - start);
}

// 画板_识别结果 cleared and the result written at 0, 0. The runtime's drawing board draws no text,
// so the page's template makes it a label, which shows its text from the top-left corner.
void show_result(const Text& result) {
    ui::Unit board = ui::ctl("画板_识别结果");
    board.clear();
    board.set_text(result);
}

void recognize_and_show(const ByteSet& image) {
    unsigned t = tick_count();
    Text result = recognizer().recognize_bytes(image, g_captcha_library);
    show_result(result);
    g_captcha_last_ms = elapsed_since(t);
}

// Opens 通用对话框1 for reading; the chosen file, or empty when the user cancels.
Text choose_file(const Text& filter, const Text& folder, const Text& title) {
    ui::Unit dialog = ui::ctl("通用对话框1");
    dialog.set_int("type", 0);
    dialog.set_prop_text("filter", filter);
    dialog.set_prop_text("initial_dir", folder);
    dialog.set_prop_text("title", title);
    dialog.click();
    if (!dialog.get_int("confirmed")) return {};
    return dialog.text();
}

// A number with at most two decimals, as the language prints it: 75, 12.5, 66.67.
Text hundredths_text(std::int64_t hundredths) {
    std::string s = std::to_string(hundredths / 100);
    int frac = int(hundredths % 100);
    if (frac != 0) {
        s += '.';
        s += char('0' + frac / 10);
        if (frac % 10) s += char('0' + frac % 10);
    }
    return s;
}

void mark(bool right) {
    g_captcha_total_ms += g_captcha_last_ms;
    g_captcha_count += 1;
    if (right) g_captcha_successes += 1;
}

} // namespace

void captcha_show_image(const ByteSet& image) {
    ui::Unit object = ui::ctl("动画物体1");
    object.set_visible(false); // out of 动画框1
    g_object_picture = image;
    object.set_picture(image);
    object.move(0, 0);
    object.set_visible(true); // back in at 0, 0
}

int on_captcha_choose_library_clicked(ui::Event&) {
    Text file = choose_file("识别库(*.cds)|*.cds|所有文件(*.*)|*.*"_gbk, files::run_directory() + "/Output",
                            "指定识别库所在路径"_gbk);
    if (!file.empty()) ui::ctl("编辑框_识别库路径").set_text(file);
    return 1;
}

int on_captcha_load_library_clicked(ui::Event&) {
    g_captcha_library =
        recognizer().load_library(ui::ctl("编辑框_识别库路径").text(), ui::ctl("编辑框_识别库密码").text());
    ui::message_box(g_captcha_library != -1 ? "识别库载入成功！"_gbk : "识别库载入失败！"_gbk,
                    "墨舟编程助手："_gbk, ui::MB_ICONINFORMATION);
    return 1;
}

// The image is fetched once, with the page's cookies and headers, and that same image is shown
// and recognised: a captcha changes with every download, so a second plain download would be
// read as a different code from the one on screen.
int on_captcha_recognize_clicked(ui::Event&) {
    Text url = ui::ctl("编辑框_验证码地址").text();
    Text cookies = ui::ctl("编辑框_验证码Cookies").text();
    Text headers = ui::ctl("编辑框_验证码协议头").text();
    ByteSet image = http_fetch_winhttp_com(url, 0, {}, &cookies, nullptr, &headers);
    captcha_show_image(image);
    recognize_and_show(image);
    return 1;
}

int on_captcha_load_image_clicked(ui::Event&) {
    Text file = choose_file(
        "图像文件(*.bmp;*.jpg;*.gif;*.png;*.tif)|*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.tif;*.tiff|所有文件(*.*)|*.*"_gbk,
        files::run_directory(), "指定要载入的图片路径"_gbk);
    if (file.empty()) return 1;
    captcha_show_image(files::read_file(file).value_or(ByteSet()));
    recognize_and_show(g_object_picture);
    return 1;
}

int on_captcha_mark_correct_clicked(ui::Event&) {
    mark(true);
    return 1;
}

int on_captcha_mark_wrong_clicked(ui::Event&) {
    mark(false);
    return 1;
}

// Before anything is marked the average and the rate show 0.
Text captcha_statistics_text() {
    std::int64_t count = g_captcha_count, successes = g_captcha_successes;
    std::int64_t average = count ? g_captcha_total_ms / count : 0;
    std::int64_t rate = count ? (successes * 10000 * 2 + count) / (2 * count) : 0; // hundredths, halves up
    return "当前验证码项目识别概率统计如下：\r\n平均识别用时："_gbk + std::to_string(average) +
           "毫秒\r\n识别次数："_gbk + std::to_string(count) + "\r\n成功次数："_gbk +
           std::to_string(successes) + "\r\n错误次数："_gbk + std::to_string(count - successes) +
           "\r\n识别概率："_gbk + hundredths_text(rate) + "%";
}

int on_captcha_statistics_clicked(ui::Event&) {
    ui::message_box(captcha_statistics_text(), "项目统计"_gbk, ui::MB_ICONINFORMATION);
    return 1;
}

Text captcha_routine_text() {
    static const char* const lines[] = {
        ".版本 2",
        "",
        ".子程序 新纪元_验证码识别, 文本型, , 本代码由墨舟编程助手新纪元生成，请配合墨舟模块使用",
        ".参数 图片数据, 字节集",
        ".参数 识别库代号, 整数型",
        ".参数 识别库路径, 文本型",
        ".参数 识别库密码, 文本型",
        ".局部变量 识别结果, 文本型",
        ".局部变量 时间, 整数型",
        ".局部变量 新纪元, 类_新纪元识别",
        "",
        "识别库代号 ＝ 新纪元.载入识别库 (识别库路径, 识别库密码)",
        ".如果真 (识别库代号 ≠ -1)",
        "    时间 ＝ 取启动时间 ()",
        "    识别结果 ＝ 新纪元.字节集识别 (图片数据, 识别库代号)",
        "    识别用时 ＝ 取启动时间 () － 时间",
        "    返回 (识别结果)",
        ".如果真结束",
        "信息框 (“识别库载入失败！”, #信息图标, “墨舟编程助手：”, )",
        "新纪元.释放所有载入的识别库 ()",
    };
    std::string utf8;
    for (const char* line : lines)
        utf8 += std::string(line) + "\r\n";
    return codepage::utf8_to_gbk(utf8);
}

int on_captcha_generate_code_clicked(ui::Event&) {
    ui::Unit box = ui::ctl("编辑框_新纪元代码");
    box.set_visible(true);
    box.set_text(captcha_routine_text());
    return 1;
}

void register_captcha_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(web_captcha_page_json));
    ui::register_handler("on_captcha_choose_library_clicked", on_captcha_choose_library_clicked);
    ui::register_handler("on_captcha_load_library_clicked", on_captcha_load_library_clicked);
    ui::register_handler("on_captcha_recognize_clicked", on_captcha_recognize_clicked);
    ui::register_handler("on_captcha_load_image_clicked", on_captcha_load_image_clicked);
    ui::register_handler("on_captcha_mark_correct_clicked", on_captcha_mark_correct_clicked);
    ui::register_handler("on_captcha_mark_wrong_clicked", on_captcha_mark_wrong_clicked);
    ui::register_handler("on_captcha_statistics_clicked", on_captcha_statistics_clicked);
    ui::register_handler("on_captcha_generate_code_clicked", on_captcha_generate_code_clicked);
}
