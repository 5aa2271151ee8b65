// The program started in this process (offscreen): main window, start-up stages, exit.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/shellexec/shellexec.h"
#include "shell/external.h"
#include "shell/globals.h"
#include "shell/page/main_window.h"
#include "shell/page/links.h"
#include "shell/page/program_start.h"
#include "shell/page/startup_thread.h"
#include "shell/page/update_window.h"
#include "shell/update.h"
#include "shell/startup.h"
#include "ui/runtime.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// The version file as the test's "server" gives it; the shell calls this in place of the network.
Text g_test_version_text;
Text g_test_version_url;
ByteSet test_version_fetch(const Text& url) {
    g_test_version_url = url;
    return to_bytes(g_test_version_text);
}

using namespace std::chrono_literals;

// Polls `cond` every `step` until it holds. The bound only keeps a broken run from hanging: on a
// busy machine the program and its windows may take many seconds.
template <class Cond> bool poll_until(Cond cond, std::chrono::milliseconds step) {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("shell_page_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        files::set_run_directory(files::from_native(dir_.string()));
        g_test_version_text.clear();
        shell_set_version_fetcher(test_version_fetch);
        started_.clear();
        shellexec::set_starter([this](const std::vector<std::string>& argv, const std::string&) {
            std::lock_guard lock(started_mutex_);
            started_.push_back(argv);
            return true;
        });
        boxes_.clear();
        ui::set_message_box_answerer([this](const Text& t, const Text& title, int) {
            boxes_.push_back(title + "|" + t);
            return ui::IDNO;
        });
    }
    void TearDown() override {
        ui::set_message_box_answerer(nullptr);
        shell_set_version_fetcher(nullptr);
        shellexec::set_starter(nullptr);
        std::filesystem::remove_all(dir_);
    }

    // Runs program_start; `body` runs on a worker once the main window shows, then the window
    // is closed as the user would close it.
    void run(std::vector<std::string> args, const std::function<void()>& body) {
        args.insert(args.begin(), "墨舟编程助手");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::thread worker([&] {
            poll_until([] { return ui::window().valid() && ui::window().visible(); }, 5ms);
            body();
            ui::window().close();
        });
        int argc = int(args.size());
        EXPECT_EQ(program_start(argc, argv.data()), 0);
        worker.join();
    }

    std::vector<std::vector<std::string>> started() {
        std::lock_guard lock(started_mutex_);
        return started_;
    }

    std::filesystem::path dir_;
    std::vector<Text> boxes_;
    std::mutex started_mutex_;
    std::vector<std::vector<std::string>> started_;
};

TEST_F(ProgramTest, StartsShowsTheWindowAndReleasesEveryGlobalOnceAtExit) {
    std::vector<std::string> made, freed;
    shell::set_global_observers([&](const char* n) { made.push_back(n); },
                                [&](const char* n) { freed.push_back(n); });
    files::make_directory(files::config_directory());
    files::write_file(files::config_path("JS.html"), std::string_view("<html>"));
    run({}, [] {
        ui::Unit w = ui::window();
        EXPECT_EQ(w.text(), "阿九煮花生---编程助手 v2.5"_gbk);
        EXPECT_EQ(w.left(), 50);
        EXPECT_EQ(w.top(), 50);
        EXPECT_EQ(w.width(), 709);
        EXPECT_EQ(w.height(), 708);
        ui::Unit tab = ui::ctl("选择夹_主控制");
        const char* captions[] = {"JS调试工具", "POST调试",   "中英翻译", "编码转换", "API助手", "正则调试",
                                  "Json调试",   "验证码识别", "窗口探测", "加密解密", "关于软件"};
        ASSERT_EQ(tab.count(), 11);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(tab.item(i), codepage::utf8_to_gbk(captions[i])) << i;
        EXPECT_EQ(tab.left(), 1);
        EXPECT_EQ(tab.top(), 2);
        EXPECT_EQ(tab.width(), 700);
        EXPECT_EQ(tab.height(), 654);
        EXPECT_EQ(ui::ctl("标签1").text(), "URL："_gbk);
        EXPECT_EQ(ui::ctl("高级选择夹1").count(), 6);
        EXPECT_EQ(ui::ctl("高级选择夹1").item(5), "New5");
        for (int i = 1; i <= 6; ++i)
            EXPECT_TRUE(ui::ctl("代码编辑框" + std::to_string(i)).valid()) << i;
        EXPECT_TRUE(ui::ctl("编辑框_状态").valid());
        EXPECT_EQ(ui::ctl("编辑框_更新日志").get_int("read_only"), 1);
        EXPECT_EQ(ui::ctl("时钟2").get_int("period"), 5000);
        EXPECT_EQ(ui::ctl("菜单_教程下载").count(), 13) << "nine items and four separators";
        EXPECT_EQ(ui::ctl("菜单_程序设置").count(), 2);
        for (const char* m : {"加密加密菜单", "编码转换2菜单", "编码转换1菜单", "哈希菜单", "一键解码菜单",
                              "快捷功能菜单", "窗口探测_菜单"})
            EXPECT_FALSE(ui::ctl(m).visible()) << m;
        EXPECT_EQ(ui::ctl("窗口探测_菜单").count(), 5);
        EXPECT_EQ(ui::ctl("菜单_检查更新").text(), "检查更新"_gbk);
        // The pages work on the shell's objects.
        EXPECT_EQ(&json_page_parser(), shell::g_json_parser.get());
        EXPECT_EQ(&json_page_engine(), shell::g_json_engine.get());
        EXPECT_EQ(&json_page_paths(), shell::g_json_path.get());
        ASSERT_NE(g_script_engine, nullptr);
        Text value;
        ui::run_on_ui([&] { value = g_script_engine->eval("6*7"); }); // the engine's own thread
        EXPECT_EQ(value, "42");
    });
    EXPECT_NE(&json_page_parser(), shell::g_json_parser.get()) << "the page lets go at exit";
    EXPECT_NE(g_process_heap, HANDLE(0));
    EXPECT_FALSE(files::file_exists(files::config_path("JS.html"))) << "deleted when the window goes";
    std::map<std::string, int> times;
    for (auto& n : freed)
        ++times[n];
    for (auto& n : made)
        EXPECT_EQ(times[n], 1) << n;
    for (auto& [n, k] : times)
        EXPECT_EQ(k, 1) << n;
    ASSERT_FALSE(freed.empty());
    EXPECT_EQ(freed.back(), "g_memory_dll_loader");
    EXPECT_EQ(made.size(), 16u);
    EXPECT_TRUE(boxes_.empty()) << "no version text: no offer";
    shell::set_global_observers(nullptr, nullptr);
}

TEST_F(ProgramTest, VersionOfferOnlyForAnotherVersion) {
    struct Case {
        const char* served;
        bool offer;
    } cases[] = {{"2.4", false}, {"2.5", true}, {"", false}};
    for (auto& c : cases) {
        g_test_version_text = c.served;
        boxes_.clear();
        run({}, [] {});
        ASSERT_EQ(boxes_.size(), c.offer ? 1u : 0u) << c.served;
        if (c.offer) {
            EXPECT_EQ(boxes_[0], "新版本提示：|发现新的版本：2.5版本，是否更新下载？"_gbk);
        }
        EXPECT_EQ(shell::g_current_version, "") << "freed at exit";
    }
    EXPECT_EQ(g_test_version_url, shell_version_file_url());

    // The site setting, however written, is reached over HTTPS.
    struct Site {
        const char* setting;
        const char* url;
    } sites[] = {{"http://a.example/", "https://a.example/BBH.txt"},
                 {"https://b.example", "https://b.example/BBH.txt"},
                 {"c.example", "https://c.example/BBH.txt"}};
    Text ini = files::from_native((dir_ / "site.ini").string());
    settings::set_override_file(ini);
    for (auto& s : sites) {
        files::write_file(ini, "[设置]\r\nmaker_site="_gbk + s.setting + "\r\n");
        EXPECT_EQ(shell_version_file_url(), s.url) << s.setting;
    }
    settings::set_override_file({});
}

TEST_F(ProgramTest, ApiTabAlwaysOpensOnItsDirectoryPage) {
    ui::register_fragment(
        "main",
        R"json({"elements": [{"type": "tab", "name": "选择夹_目录区", "parent": "选择夹_主控制",
        "page": 4, "x": 3, "y": 21, "w": 300, "h": 600, "props": {"pages": ["API目录", "例程列表", "API索引", "搜索"]}}]})json");
    run({}, [] {
        ui::Unit dir = ui::ctl("选择夹_目录区");
        ui::Unit main_tab = ui::ctl("选择夹_主控制");
        dir.set_current(2);
        main_tab.click(3);
        EXPECT_EQ(dir.current(), 2) << "another page leaves it";
        main_tab.click(4);
        EXPECT_EQ(main_tab.current(), 4);
        EXPECT_EQ(dir.current(), 0);
        dir.set_current(3);
        main_tab.click(4);
        EXPECT_EQ(dir.current(), 0);
    });
}

TEST_F(ProgramTest, CommandLineFileGoesIntoTheFirstEditor) {
    Text body = "var 中文 = \"一\";\r\n"_gbk;
    std::string path = (dir_ / "脚本 1.js").string();
    files::write_file(files::from_native(path), body);
    struct Case {
        std::vector<std::string> args;
        Text expect;
    } cases[] = {
        {{path, (dir_ / "other.js").string()}, body}, // only the first file
        {{"\"" + path + "\""}, body},                 // quoted: whole, without quotes
        {{(dir_ / "missing.js").string()}, Text()},   // missing: cleared, empty
    };
    for (auto& c : cases) {
        Text seen = "<unread>";
        run(c.args, [&] { seen = ui::ctl("代码编辑框1").text(); });
        EXPECT_EQ(seen, c.expect) << c.args[0];
    }
}

TEST_F(ProgramTest, HotKeyFeedbackTogglesNormalAndMinimised) {
    run({}, [] {
        ui::Unit w = ui::window();
        ui::Unit label = ui::ctl("标签1");
        EXPECT_EQ(w.window_state(), ui::kNormal);
        label.fire("feedback");
        EXPECT_EQ(w.window_state(), ui::kMinimised);
        label.fire("feedback");
        EXPECT_EQ(w.window_state(), ui::kNormal);
        EXPECT_TRUE(w.visible());
        w.set_window_state(ui::kMaximised);
        label.fire("feedback");
        EXPECT_EQ(w.window_state(), ui::kNormal) << "maximised restores to normal";
        label.fire("feedback");
        EXPECT_EQ(w.window_state(), ui::kMinimised);
        label.fire("feedback");
    });
}

TEST_F(ProgramTest, StartupTimerRunsOnceAndStops) {
    run({}, [] {
        ui::Unit timer = ui::ctl("时钟2");
        timer.click(); // its tick
        EXPECT_EQ(timer.get_int("period"), 0);
    });
}

TEST_F(ProgramTest, ApiCloseButtonEndsTheProgram) {
    ui::register_fragment("main", R"json({"elements": [{"type": "button", "name": "按钮_关闭程序",
        "parent": "选择夹_主控制", "page": 4, "x": 600, "y": 620, "w": 90, "h": 25,
        "props": {"text": "关闭(&C)"}, "events": {"clicked": "on_api_close_program_clicked"}}]})json");
    std::vector<std::string> freed;
    shell::set_global_observers(nullptr, [&](const char* n) { freed.push_back(n); });
    run({}, [] { ui::ctl("按钮_关闭程序").click(); });
    EXPECT_FALSE(freed.empty()) << "the loop ended and the globals were freed";
    shell::set_global_observers(nullptr, nullptr);
}

// The captions are drawn with a font that has every one of their characters (no boxes).
TEST_F(ProgramTest, ChineseCaptionsRender) {
    run({}, [] {
        ui::run_on_ui([] {
            QTabBar* bar = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                for (QTabBar* b : top->findChildren<QTabBar*>())
                    if (b->count() == 11) bar = b;
            ASSERT_NE(bar, nullptr);
            QFontMetrics fm(bar->font());
            for (int i = 0; i < bar->count(); ++i)
                for (char32_t c : bar->tabText(i).toUcs4())
                    EXPECT_TRUE(fm.inFontUcs4(c)) << i;
            // Two different captions of the same length draw different pixels.
            QImage shot = bar->grab().toImage();
            QRect a = bar->tabRect(2), b = bar->tabRect(3); // "中英翻译", "编码转换"
            ASSERT_FALSE(shot.isNull());
            int dark = 0, differ = 0;
            for (int y = 2; y < a.height() - 2; ++y)
                for (int x = 4; x < std::min(a.width(), b.width()) - 4; ++x) {
                    QRgb pa = shot.pixel(a.x() + x, a.y() + y), pb = shot.pixel(b.x() + x, b.y() + y);
                    dark += qGray(pa) < 128;
                    differ += pa != pb;
                }
            EXPECT_GT(dark, 20) << "text is drawn";
            EXPECT_GT(differ, 20) << "glyphs, not boxes";
        });
    });
}

// The about page's picture boxes show pictures of their own size, none of them empty.
TEST_F(ProgramTest, AboutPageShowsItsThreePictures) {
    run({}, [] {
        for (const char* box : {"图片框3", "图片框4", "图片框5"}) {
            ui::Unit p = ui::ctl(box);
            EXPECT_EQ(p.get_int("picture_width"), p.get_int("w")) << box;
            EXPECT_EQ(p.get_int("picture_height"), p.get_int("h")) << box;
        }
    });
}

TEST_F(ProgramTest, StartupThreadWritesWelcomeChangeLogAssociationAndBitmaps) {
    const std::string xdg = (dir_ / "xdg").string();
    ::setenv("XDG_CONFIG_HOME", (xdg + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (xdg + "/data").c_str(), 1);
    files::make_directory(files::config_directory());
    files::write_file(files::config_path("inkboat.ico"), std::string_view("ico"));
    // A 1 x 1 bitmap.
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0,   0, 1, 0,
                                 0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0,   0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 255, 0};
    files::write_file(files::config_path("1.bmp"),
                      std::string_view(reinterpret_cast<const char*>(bmp), sizeof bmp));
    run({}, [&] {
        Text log;
        poll_until(
            [&] {
                log = ui::ctl("编辑框_更新日志").text();
                return !log.empty();
            },
            5ms);
        const Text contact = settings::get("maker_contact");
        EXPECT_EQ(log.rfind("助手更新日志：\r\n1.1版本：\r\n"_gbk, 0), 0u);
        EXPECT_NE(log.find("1.7.8版本：\r\n->>："_gbk), Text::npos);
        ASSERT_GT(log.size(), contact.size() + 2);
        EXPECT_EQ(log.substr(log.size() - contact.size() - 2), contact + "\r\n");
        EXPECT_NE(ui::ctl("编辑框_状态").text().find(shell_welcome_text()), Text::npos);
        EXPECT_EQ(shell_welcome_text(),
                  "->>：编程助手启动成功，作者：阿九煮花生  QQ："_gbk + contact +
                      "\r\n->>：帮助：快捷键Alt+Q最小化至托盘/显示\r\n->>：欢迎使用\r\n"_gbk);
        const std::uintptr_t main = ui::window().handle();
        struct Case {
            int menu, position;
            const char* file;
            bool ok;
        } cases[] = {{0, 0, "1.bmp", true},  {0, 12, "1.bmp", true}, {0, 2, "1.bmp", false},  // separator
                     {1, 2, "1.bmp", false}, {2, 0, "1.bmp", false}, {1, 0, "2.bmp", false}}; // missing file
        for (auto& c : cases)
            EXPECT_EQ(shell_set_menu_item_bitmap(main, c.menu, c.position, files::config_path(c.file)), c.ok)
                << c.menu << "," << c.position;
        EXPECT_FALSE(shell_set_menu_item_bitmap(main + 1, 0, 0, files::config_path("1.bmp")))
            << "another window";
    });
    std::ifstream entry(xdg + "/data/applications/jsfile.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    const std::string program = files::to_native(files::run_directory() + "/" + files::program_file_name());
    EXPECT_NE(text.find("Exec=\"" + program + "\" %f"), std::string::npos) << text;
    EXPECT_NE(text.find("Icon=" + files::to_native(files::config_path("inkboat.ico"))), std::string::npos)
        << text;
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(ProgramTest, CheckUpdateMenuUsesTheVersionFetchedAtStart) {
    struct Case {
        const char* served;
        std::vector<Text> boxes;
        bool forum;
    } cases[] = {
        {"", {"|哎呦~，服务器挂了哦"_gbk}, true},
        {"2.4", {"|已是最新版了哦！"_gbk}, false},
        {"2.5",
         {"新版本提示：|发现新的版本：2.5版本，是否更新下载？"_gbk, "软件更新|发现新的版本，是否更新？"_gbk},
         false},
    };
    for (auto& c : cases) {
        g_test_version_text = c.served;
        boxes_.clear();
        started_.clear();
        run({}, [] { ui::ctl("菜单_检查更新").click(); });
        EXPECT_EQ(boxes_, c.boxes) << c.served;
        auto s = started();
        ASSERT_EQ(s.size(), c.forum ? 1u : 0u) << c.served;
        if (c.forum) {
            EXPECT_EQ(s[0], (std::vector<std::string>{"xdg-open", shell_maker_page("/thread-859-1-1.html")}));
        }
    }
}

TEST_F(ProgramTest, TutorialAndContactLinksOpenInTheBrowser) {
    std::vector<std::string> opened;
    run({}, [&] {
        for (int i = 1; i <= 9; ++i)
            ui::ctl("菜单_教程" + std::to_string(i)).click();
        EXPECT_EQ(ui::ctl("菜单_教程1").text(), "JS调试入门教程"_gbk);
        ui::ctl("按钮1").click();
        ui::ctl("按钮3").click();
    });
    for (auto& argv : started()) {
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv[0], "xdg-open");
        opened.push_back(argv[1]);
    }
    const std::vector<std::string> expect = {
        shell_maker_page("/thread-677-1-1.html"),
        shell_maker_page("/thread-678-1-1.html"),
        shell_maker_page("/thread-679-1-1.html"),
        shell_maker_page("/thread-680-1-1.html"),
        shell_maker_page("/thread-681-1-1.html"),
        shell_maker_page("/forum-82-1.html"),
        shell_maker_page("/forum-82-1.html"), // items 8 and 9 open nothing
        "tencent://Message/?uin=" + settings::get("maker_contact"),
        settings::get("chat_group_site") + "/wpa/qunwpa?idkey=" + settings::get("maker_group_key")};
    EXPECT_EQ(opened, expect);
}

TEST_F(ProgramTest, ElevatedRestartGoesThroughPkexecWithArguments) {
    struct Case {
        Text dir, name, path;
    } paths[] = {{"/opt/tools", "prog", "/opt/tools/prog"}, {"/", "prog", "/prog"}};
    for (auto& p : paths)
        EXPECT_EQ(shell_elevated_program_path(p.dir, p.name), p.path);
    ::unsetenv("DISPLAY");
    ::unsetenv("XAUTHORITY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(shell_restart_elevated());
    EXPECT_TRUE(shell_restart_elevated(Text("/opt/a b/p"), Text("\"x y\" z")));
    auto s = started();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0],
              (std::vector<std::string>{"pkexec", files::to_native(shell_elevated_program_path(
                                                      files::run_directory(), files::program_file_name()))}));
    EXPECT_EQ(s[1], (std::vector<std::string>{"pkexec", "/opt/a b/p", "x y", "z"}));
}

TEST_F(ProgramTest, UpdateWindowShowsProgressAndStops) {
    run({}, [] {
        // The window without its download thread (the test's server is not the maker's site).
        ui::register_handler("on_update_window_created", [](ui::Event&) { return 1; });
        ui::run_on_ui([] { ui::load_window(kUpdateWindow); });
        ui::Unit w = ui::window(kUpdateWindow);
        ASSERT_TRUE(w.valid());
        EXPECT_EQ(w.text(), "阿九煮花生-编程助手自动升级"_gbk);
        EXPECT_EQ(w.width(), 419);
        EXPECT_EQ(w.height(), 156);
        ui::Unit status = ui::ctl(kUpdateWindow, "标签_状态"), bar = ui::ctl(kUpdateWindow, "进度条1");
        EXPECT_EQ(status.text(), "就绪"_gbk);
        EXPECT_EQ(bar.get_int("max"), 10000);
        update_show_progress(2097152, 1048576, 2000, 1048576);
        EXPECT_EQ(bar.get_int("value"), 5000);
        EXPECT_EQ(status.text(), update_progress_text(2097152, 1048576, 2000, 1048576));
        update_show_progress(0, 4096, 10, 4096);
        EXPECT_EQ(bar.get_int("value"), 5000) << "no length: the bar stays";
        // All six lines fit the label's box in its font, the widest numbers included.
        const struct {
            std::int64_t total, downloaded, elapsed, this_call;
        } widest[] = {{2147483647, 1048576, 2000, 1048576}, {2147483647, 1024, 1000, 1024}};
        for (auto& c : widest) {
            const Text lines = update_progress_text(c.total, c.downloaded, c.elapsed, c.this_call);
            ASSERT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5) << lines;
            auto [tw, th] = status.measure_text(lines);
            EXPECT_LE(tw, status.get_int("w")) << lines;
            EXPECT_LE(th, status.get_int("h")) << lines;
            EXPECT_GE(th, 6 * status.get_int("font_size")) << "six lines measured";
        }
        ui::ctl(kUpdateWindow, "编辑框_地址").set_enabled(false);
        ui::ctl(kUpdateWindow, "按钮_停止").click();
        EXPECT_EQ(status.text(), "就绪"_gbk);
        EXPECT_TRUE(ui::ctl(kUpdateWindow, "编辑框_地址").enabled());
        update_clear_stop();
        w.close();
        ui::register_handler("on_update_window_created", on_update_window_created);
    });
}

// Under Xvfb with a window manager: the real program, Alt+Q typed by xdotool.
TEST(ProgramOnX11, AltQTogglesTheWindow) {
    const char* display = std::getenv("TOOLBOX_X11_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "TOOLBOX_X11_DISPLAY is not set";
    std::string program = std::string(TOOLBOX_BINARY_DIR) + "/run/墨舟编程助手";
    ASSERT_TRUE(std::filesystem::exists(program));
    std::string d = std::string("DISPLAY=") + display, xd = std::string("TOOLBOX_X11_DISPLAY=") + display;
    // The program registers its file type at start: into folders of the test's own.
    const std::string xdg =
        (std::filesystem::temp_directory_path() / ("shell_x11_" + std::to_string(::getpid()))).string();
    std::vector<std::string> env_s = {d, xd, "QT_QPA_PLATFORM=xcb", "XDG_CONFIG_HOME=" + xdg + "/config",
                                      "XDG_DATA_HOME=" + xdg + "/data"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) &&
            std::strncmp(*e, "TOOLBOX_X11_DISPLAY=", 20) && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) &&
            std::strncmp(*e, "XDG_DATA_HOME=", 14))
            env_s.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_s)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    auto sh = [&](const std::string& cmd) {
        std::string out;
        std::string full = d + " " + cmd + " 2>/dev/null";
        if (FILE* f = popen(full.c_str(), "r")) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, f))
                out += buf;
            pclose(f);
        }
        return out;
    };
    std::string id;
    poll_until(
        [&] {
            id = sh("xdotool search --name '编程助手 v2.5' | head -1");
            return !id.empty();
        },
        100ms);
    while (!id.empty() && (id.back() == '\n'))
        id.pop_back();
    auto viewable = [&] { return sh("xwininfo -id " + id).find("IsViewable") != std::string::npos; };
    auto wait_for = [&](bool want) { return poll_until([&] { return viewable() == want; }, 100ms); };
    EXPECT_FALSE(id.empty());
    if (!id.empty()) {
        EXPECT_TRUE(wait_for(true));
        std::this_thread::sleep_for(300ms); // the grab is made in the creation event; let it settle
        sh("xdotool key alt+q");
        EXPECT_TRUE(wait_for(false)) << "Alt+Q minimises";
        sh("xdotool key alt+q");
        EXPECT_TRUE(wait_for(true)) << "Alt+Q restores";
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(std::filesystem::exists(xdg + "/data/applications/jsfile.desktop"))
        << "the shipped icon is there";
    std::filesystem::remove_all(xdg);
}

} // namespace
