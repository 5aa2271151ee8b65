// Both translation services against a loopback stand-in: request URLs, direction, reply cut-out.
#include "codec/converters.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "script/script_engine.h"
#include "web/translate.h"
#include "web/translate_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>

using translate_test::ServiceServer;

namespace {

const Text kAppId = "48391572604519374";
const Text kSecret = "Tq7LwZr2nKvB8yHs4FcE";
const char* kGoogleQuery = "&dt=at&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&ie=UTF-8&oe=UTF-8&"
                           "source=btn&ssel=3&tsel=3&kc=0&tk=";

class TranslateTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new ServiceServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { server_->clear(); }
    static ServiceServer* server_;
};
ServiceServer* TranslateTest::server_ = nullptr;

TEST(TranslateDirection, FirstByteDecides) {
    struct Case {
        Text text;
        bool letter;
    } cases[] = {{"hello", true},    {"Zebra 1", true}, {"中文 text"_gbk, false},
                 {"1 apple", false}, {" apple", false}, {"\tapple", false},
                 {"", false},        {"-x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(translate_starts_with_letter(c.text), c.letter) << codepage::gbk_to_utf8(c.text);
}

TEST(TranslateTimestamp, SecondsSinceLocalEightOClockBase) {
    // The system clock, as the stamp reads it (time() may lag it by a tick).
    auto now = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    std::time_t before = now();
    Text full = translate_unix_timestamp();
    Text salt = translate_unix_timestamp(true);
    std::time_t after = now();
    ASSERT_EQ(full.size(), 13u);
    ASSERT_EQ(salt.size(), 10u);
    EXPECT_TRUE(std::regex_match(full, std::regex("[0-9]{13}")));
    EXPECT_LE(full.substr(0, 10), salt);
    auto local_seconds = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        return static_cast<long long>(timegm(&tm)) - 8 * 3600;
    };
    long long s = std::stoll(salt);
    EXPECT_GE(s, local_seconds(before));
    EXPECT_LE(s, local_seconds(after));
}

TEST(TranslateTimestamp, OnABeijingClockItIsTheUnixTime) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    auto now = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    long long before = now();
    long long salt = std::stoll(translate_unix_timestamp(true));
    long long after = now();
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_GE(salt, before);
    EXPECT_LE(salt, after);
}

TEST(TranslateToken, ScriptGivesTheKnownTokens) {
    ScriptEngine engine;
    ASSERT_TRUE(engine.execute_statement(translate_token_script()));
    // Worked out by hand from the script's key and schedules.
    EXPECT_EQ(engine.run("tk", Text("hello")), "670445.790169");
    EXPECT_EQ(engine.run("tk", Text("hello world")), "777826.911894");
    EXPECT_EQ(engine.run("tk", "中文"_gbk), "669168.786820");
}

TEST_F(TranslateTest, FirstServiceRequestAndReply) {
    Text source, target;
    EXPECT_EQ(translate_google("hello world", &source, &target), "你好，世界"_gbk);
    EXPECT_EQ(source, "en");
    EXPECT_EQ(target, "zh-CN");
    auto log = server_->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::string("/translate_a/single?client=t&sl=en&tl=zh-CN&hl=en") + kGoogleQuery +
                          "777826.911894&q=hello%20world");
}

TEST_F(TranslateTest, FirstServiceDirectionAndEncodedText) {
    struct Case {
        Text text, source, target, q;
    } cases[] = {
        {"中文"_gbk, "zh-CN", "en", "%E4%B8%AD%E6%96%87"},
        {"", "zh-CN", "en", ""},
        {"7 days", "zh-CN", "en", "7%20days"},
        {" hi", "zh-CN", "en", "%20hi"},
        // A "&" or "#" in the text stays inside the q value.
        {"a&tl=fr#x", "en", "zh-CN", "a%26tl%3Dfr%23x"},
    };
    for (const Case& c : cases) {
        server_->clear();
        Text source, target;
        translate_google(c.text, &source, &target);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(target, c.target);
        auto log = server_->log();
        ASSERT_EQ(log.size(), 1u);
        std::string prefix =
            "/translate_a/single?client=t&sl=" + c.source + "&tl=" + c.target + "&hl=" + c.source;
        EXPECT_EQ(log[0].rfind(prefix, 0), 0u) << log[0];
        EXPECT_EQ(log[0].substr(log[0].size() - c.q.size() - 3), "&q=" + c.q) << log[0];
    }
}

TEST(TranslateSigned, UrlIsSignedOverTheUtf8Text) {
    Text host = settings::get("translate_host_2");
    EXPECT_EQ(translate_signed_url("hello", "1700000000"),
              host + "/api/trans/vip/translate?q=hello&from=auto&to=zh&appid=" + kAppId +
                  "&salt=1700000000&sign=0b65923f01cf08f4f943f253b80eb124");
    // The blank is in the signed text; the encoded q has it as %20.
    EXPECT_EQ(
        translate_signed_url("你好 世界"_gbk, "1700000000"),
        host + "/api/trans/vip/translate?q=%E4%BD%A0%E5%A5%BD%20%E4%B8%96%E7%95%8C&from=auto&to=en&appid=" +
            kAppId + "&salt=1700000000&sign=fa96fd313a22da47b35748b88dc5209a");
}

TEST(TranslateSigned, TargetFollowsTheFirstCharacter) {
    struct Case {
        Text text, to;
    } cases[] = {{"Hello", "zh"}, {"", "en"}, {"7 days", "en"}, {" hi", "en"}, {"中文"_gbk, "en"}};
    for (const Case& c : cases) {
        Text url = translate_signed_url(c.text, "1700000000");
        EXPECT_NE(url.find("&from=auto&to=" + c.to + "&appid="), Text::npos) << url;
    }
}

TEST_F(TranslateTest, SecondServiceRequestAndReply) {
    EXPECT_EQ(translate_signed("hello"), "你好，世界"_gbk);
    auto log = server_->log();
    ASSERT_EQ(log.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log[0], m,
                                 std::regex("/api/trans/vip/translate\\?q=hello&from=auto&to=zh&appid=" +
                                            kAppId + "&salt=([0-9]{10})&sign=([0-9a-f]{32})")))
        << log[0];
    EXPECT_EQ(server_->base() + log[0], translate_signed_url("hello", m[1].str()));
    EXPECT_EQ(log[0].find(kSecret), std::string::npos);
}

TEST_F(TranslateTest, SecondServiceWithoutClosingMarkerGivesEmpty) {
    EXPECT_EQ(translate_signed("noclose"), "");
    EXPECT_EQ(server_->log().size(), 1u);
}

TEST_F(TranslateTest, UnreachableServicesGiveEmpty) {
    Text ini = files::from_native((server_->dir() / "refused.ini").string());
    for (const char* key : {"translate_host_1", "translate_host_2"})
        ini::write(ini, codepage::utf8_to_gbk("设置"), key, "http://127.0.0.1:1");
    settings::set_override_file(ini);
    EXPECT_EQ(translate_google("hello"), "");
    EXPECT_EQ(translate_signed("hello"), "");
    settings::set_override_file(files::from_native((server_->dir() / "config.ini").string()));
}

} // namespace
