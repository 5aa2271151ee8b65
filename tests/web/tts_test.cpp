// Text to speech against the loopback stand-in: URLs, the cache file, folder copies, playing on
// ALSA's null device.
#include "codec/digests.h"
#include "platform/codepage.h"
#include "platform/mci/mci.h"
#include "platform/pinyin.h"
#include "web/translate_test_server.h"
#include "web/tts.h"

#include <gtest/gtest.h>

#include <set>

using translate_test::ServiceServer;

namespace {

const char* kAppId = "3A7C0F1D9B4E6A2C8D0F5B3E7A1C9D4F6B2E0A8C";

ByteSet silent_mp3() {
    ByteSet frame(417, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90;
    ByteSet out;
    for (int i = 0; i < 40; ++i)
        out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

class TtsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new ServiceServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        server_->clear();
        std::filesystem::remove_all(server_->dir() / "tmp");
        std::filesystem::create_directories(server_->dir() / "tmp");
        folder_ = server_->dir() / "copies";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    static std::size_t requests() { return server_->log().size(); }
    static std::optional<ByteSet> read(const std::filesystem::path& p) {
        return files::read_file(files::from_native(p.string()));
    }
    Text folder() const { return files::from_native(folder_.string()); }
    static ServiceServer* server_;
    std::filesystem::path folder_;
};
ServiceServer* TtsTest::server_ = nullptr;

TEST(TtsRandom, DrawsStayInTheirRange) {
    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        std::int64_t v = tts_random_int(38, 80);
        ASSERT_GE(v, 38);
        ASSERT_LE(v, 80);
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 10u);
    bool above_range = false;
    for (int i = 0; i < 2000; ++i) {
        std::int64_t v = tts_random_int(0, 0);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        above_range = above_range || v > 80;
    }
    EXPECT_TRUE(above_range);
}

TEST(TtsRandom, AliasIsTwentyBytesOfGb2312Characters) {
    for (int n = 0; n < 50; ++n) {
        Text alias = tts_random_alias(10);
        ASSERT_EQ(alias.size(), 20u);
        for (unsigned char b : alias) {
            EXPECT_GE(b, 0xB0);
            EXPECT_LE(b, 0xDA);
        }
    }
}

TEST(TtsRandom, PinyinAliasIsLowerCaseLetters) {
    Text alias = tts_random_alias(10, true);
    EXPECT_GE(alias.size(), 10u);
    for (char ch : alias)
        EXPECT_TRUE(ch >= 'a' && ch <= 'z') << alias;
    struct Case {
        Text text, reading;
    } cases[] = {{"中"_gbk, "zhong"}, {"啊吧"_gbk, "a"}, {"绿"_gbk, "lu"},
                 {"a", ""},           {"", ""},          {"，"_gbk, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(pinyin::first_reading(c.text), c.reading) << codepage::gbk_to_utf8(c.text);
}

TEST_F(TtsTest, CacheFileAndServiceUrls) {
    EXPECT_EQ(tts_temp_folder(), server_->temp_folder());
    EXPECT_EQ(tts_cache_file(to_bytes("你好"_gbk)),
              server_->temp_folder() + "b94ae3c6d892b29cf48d9bea819b27b9.mp3");
    EXPECT_EQ(tts_service_url("你好 a"_gbk, true),
              server_->base() + "/text2audio?lan=zh&ie=UTF-8&text=%E4%BD%A0%E5%A5%BD%20%61");
    EXPECT_EQ(tts_service_url("你好 a"_gbk, false),
              server_->base() + "/V2/Http.svc/Speak?language=zh-CN&appid=" + kAppId +
                  "&text=%E4%BD%A0%E5%A5%BD%20%61" + "&format=audio/mp3&options=MaxQuality");
}

TEST_F(TtsTest, OneRequestPerTextThenTheCache) {
    Text cache = tts_cache_file(to_bytes("你好"_gbk));
    tts_speak_text("你好"_gbk);
    auto log = server_->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("/V2/Http.svc/Speak?", 0), 0u) << log[0];
    EXPECT_EQ(files::read_file(cache), silent_mp3());
    tts_speak_text("你好"_gbk);
    EXPECT_EQ(requests(), 1u);
    // The first service for another text.
    tts_speak_text("世界"_gbk, true);
    log = server_->log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("/text2audio?", 0), 0u) << log[1];
}

TEST_F(TtsTest, BlankTextPlaysNothingAndSendsNothing) {
    tts_speak_text("  \t ");
    tts_speak_text("");
    EXPECT_EQ(requests(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(server_->dir() / "tmp"));
}

TEST_F(TtsTest, FailedDownloadIsNotCached) {
    tts_speak_text("drop");
    EXPECT_FALSE(tts_file_exists(tts_cache_file(to_bytes("drop"))));
    tts_speak_text("drop");
    EXPECT_EQ(requests(), 2u);
    // An empty cache file left by an earlier failure is fetched again.
    Text cache = tts_cache_file(to_bytes("早"_gbk));
    ASSERT_TRUE(files::write_file(cache, ByteSet{}));
    tts_speak_text("早"_gbk);
    EXPECT_EQ(requests(), 3u);
    EXPECT_EQ(files::read_file(cache), silent_mp3());
}

TEST_F(TtsTest, FolderCopies) {
    // Downloaded now: written there; from the cache: copied there.
    tts_speak_text("你好"_gbk, false, {}, {}, folder());
    EXPECT_EQ(read(folder_ / "你好.mp3"), silent_mp3());
    std::filesystem::remove(folder_ / "你好.mp3");
    tts_speak_text("你好"_gbk, false, {}, {}, folder() + "/");
    EXPECT_EQ(read(folder_ / "你好.mp3"), silent_mp3());
    EXPECT_EQ(requests(), 1u);
    // A separator in the text stays in the name.
    tts_speak_text("../逃出"_gbk, false, {}, {}, folder());
    EXPECT_EQ(read(folder_ / ".._逃出.mp3"), silent_mp3());
    EXPECT_FALSE(std::filesystem::exists(server_->dir() / "逃出.mp3"));
    // A folder that is not a directory gets nothing.
    tts_speak_text("再见"_gbk, false, {}, {}, folder() + "/none");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "none"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "none再见.mp3"));
}

TEST_F(TtsTest, AudioBytesAndAudioFile) {
    ByteSet audio = silent_mp3();
    tts_speak_text({}, false, audio, {}, folder());
    EXPECT_EQ(files::read_file(tts_cache_file(audio)), audio);
    EXPECT_EQ(read(folder_ / "音频数据.mp3"), audio);
    // A blank text leaves the audio file to play; a missing one plays nothing.
    Text file = files::from_native((folder_ / "音频数据.mp3").string());
    tts_speak_text(" ", false, {}, file);
    tts_speak_text({}, false, {}, file + ".missing");
    EXPECT_EQ(requests(), 0u);
}

TEST_F(TtsTest, PlayFileOpensUnderItsAliasAndPlays) {
    Text file = tts_cache_file(silent_mp3());
    ASSERT_TRUE(files::write_file(file, silent_mp3()));
    Text a = tts_random_alias(10), b = tts_random_alias(10);
    ASSERT_NE(a, b);
    EXPECT_TRUE(tts_play_file(file, a));
    EXPECT_TRUE(tts_play_file(file, b));
    Text mode;
    EXPECT_EQ(mci::mciSendStringA("status " + a + " length", &mode, 64), 0u);
    EXPECT_EQ(mode, "1044");
    EXPECT_FALSE(tts_play_file(file + ".missing", tts_random_alias(10)));
}

} // namespace
