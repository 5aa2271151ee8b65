// The "POST调试" page through the UI runtime, offscreen, against a loopback server.
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"
#include "web/page/register.h"

#include <gtest/gtest.h>

#include <filesystem>

HANDLE g_process_heap = 0;

using test_http::TestServer;

namespace {

const bool store_dir_set = [] {
    auto dir = std::filesystem::temp_directory_path() / ("toolbox_post_page_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    return true;
}();

Text header_of(const Text& echo, const Text& name) {
    auto p = echo.find("\r\n" + name + ": ");
    if (p == Text::npos) return "(none)";
    p += name.size() + 4;
    return echo.substr(p, echo.find("\r\n", p) - p);
}

ui::Unit c(const char* name) {
    return ui::ctl(name);
}

const char* kTransports[] = {"单选框_WinhttpR", "单选框_WinhttpW", "单选框_WinInet"};

} // namespace

class PostPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        main_window_test::load_main_window(register_web_page, "编辑框_POST提交地址");
        server_ = new TestServer();
    }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override {
        ui::ctl("选择夹_主控制").set_current(1);
        c("组合框_提交方式").set_current(0);
        c("组合框_解码方式").set_current(0);
        c("单选框_WinhttpR").set_checked(true);
        for (const char* box : {"选择框_自动补全协议头", "选择框_禁止重定向", "选择框_是否返回图片"})
            c(box).set_checked(false);
        c("按钮_清空POST内容").click();
    }
    static void send(const Text& url) {
        c("编辑框_POST提交地址").set_text(url);
        c("按钮_发送封包").click();
    }
    static TestServer* server_;
};
TestServer* PostPageTest::server_ = nullptr;

TEST_F(PostPageTest, InitialState) {
    ui::Unit page = c("选择夹_主控制");
    EXPECT_EQ(codepage::gbk_to_utf8(page.item(1)), "POST调试");
    EXPECT_EQ(c("组合框_提交方式").count(), 2);
    EXPECT_EQ(c("组合框_解码方式").item(2), "USC2_解码"_gbk);
    EXPECT_EQ(c("按钮_发送封包").text(), "提交"_gbk);
    EXPECT_EQ(c("选择夹2").count(), 3);
    EXPECT_EQ(c("选择夹2").item(2), "返回Cookies"_gbk);
}

TEST_F(PostPageTest, GetIgnoresTheBodyAndSplitsHeaderLinesAtColonBlank) {
    for (const char* transport : kTransports) {
        c(transport).set_checked(true);
        c("编辑框_POST提交数据").set_text("not sent");
        c("编辑框_POST提交协议头").set_text("X-A: one: two\r\nno separator\r\nX-B: 2");
        send(server_->url("/echo"));
        Text echo = c("编辑框_POST返回文本").text();
        EXPECT_EQ(echo.rfind("GET /echo HTTP/1.1", 0), 0u) << transport;
        EXPECT_EQ(echo.find("not sent"), Text::npos) << transport;
        EXPECT_EQ(header_of(echo, "X-A"), "one") << transport;
        EXPECT_EQ(header_of(echo, "X-B"), "2") << transport;
        EXPECT_EQ(echo.find("no separator"), Text::npos) << transport;
        EXPECT_NE(c("编辑框_POST返回协议头").text().find("X-Conn: "), Text::npos) << transport;
    }
}

TEST_F(PostPageTest, PostSendsTheBodyAndAutoHeadersAddDefaults) {
    for (const char* transport : kTransports) {
        c(transport).set_checked(true);
        c("组合框_提交方式").set_current(1);
        c("选择框_自动补全协议头").set_checked(true);
        c("编辑框_POST提交数据").set_text("k=v");
        c("编辑框_POST提交协议头").set_text("");
        send(server_->url("/echo"));
        Text echo = c("编辑框_POST返回文本").text();
        EXPECT_EQ(echo.rfind("POST /echo HTTP/1.1", 0), 0u) << transport;
        EXPECT_EQ(header_of(echo, "Accept-Language"), "zh-cn") << transport;
        EXPECT_EQ(header_of(echo, "Content-Type"), "application/x-www-form-urlencoded") << transport;
        EXPECT_TRUE(echo.ends_with("k=v")) << transport;
    }
}

TEST_F(PostPageTest, DecodersAndCookies) {
    struct Case {
        int decoder;
        const char* path;
        const char* want;
    } cases[] = {
        {0, "/echo?a+b", "GET /echo?a b "},
        {1, "/echo?%E4%B8%AD", "GET /echo?中 "},
        {2, "/echo?%u4E2D", "GET /echo?中 "},
    };
    for (auto& cs : cases) {
        c("组合框_解码方式").set_current(cs.decoder);
        send(server_->url(cs.path));
        EXPECT_EQ(c("编辑框_POST返回文本").text().rfind(codepage::utf8_to_gbk(cs.want), 0), 0u) << cs.path;
    }
    c("单选框_WinInet").set_checked(true);
    c("编辑框_POST提交Cookies").set_text("mine=1");
    send(server_->url("/cookies?set=s%3D2%3B+path%3D%2F"));
    EXPECT_EQ(c("编辑框_POST返回Cookies").text(), "s=2");
    c("按钮_清空POST内容").click();
    EXPECT_EQ(c("编辑框_POST提交Cookies").text(), "");
    EXPECT_EQ(c("编辑框_POST返回文本").text(), "");
    EXPECT_EQ(c("编辑框_POST返回协议头").text(), "");
    EXPECT_EQ(c("编辑框_POST返回Cookies").text(), "s=2"); // kept
    EXPECT_TRUE(c("单选框_WinInet").checked());
}

TEST_F(PostPageTest, RedirectsForbiddenAndPicture) {
    c("选择框_禁止重定向").set_checked(true);
    c("单选框_WinhttpW").set_checked(true);
    send(server_->url("/redirect/1"));
    EXPECT_NE(c("编辑框_POST返回协议头").text().find("302"), Text::npos);
    c("选择框_禁止重定向").set_checked(false);
    c("选择框_是否返回图片").set_checked(true);
    send(server_->url("/redirect/1"));
    EXPECT_EQ(c("编辑框_POST返回文本").text(), "done");
    EXPECT_EQ(c("图片框_小图片").get_int("picture_width"), 0); // not a picture: nothing shown
}

TEST_F(PostPageTest, AFailedRequestLeavesEmptyOutputs) {
    for (const char* transport : kTransports) {
        c(transport).set_checked(true);
        send("http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/");
        EXPECT_EQ(c("编辑框_POST返回文本").text(), "") << transport;
        EXPECT_EQ(c("编辑框_POST返回协议头").text(), "") << transport;
    }
}
