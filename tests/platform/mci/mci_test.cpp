// MCI command strings over the ALSA null device with silent mp3 files written by the test.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/mci/mci.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace mci;

namespace {

const bool device_set = [] {
    setenv("TOOLBOX_ALSA_DEVICE", "null", 1);
    return true;
}();

// MPEG-1 layer III frames, 128 kbit/s at 44100 Hz, with empty side information: they decode to
// silence, 1152 samples each.
ByteSet silent_mp3(int frames) {
    ByteSet out;
    for (int i = 0; i < frames; ++i) {
        ByteSet f(417, 0);
        f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90;
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

class MciTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("toolbox_mci_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // A Chinese file name with a blank, as the cache and folder copies have.
        file_ = files::from_native((dir_ / "静音 音频.mp3").string());
        ASSERT_TRUE(files::write_file(file_, silent_mp3(40)));
    }
    void TearDown() override {
        mciSendStringA("close all");
        std::filesystem::remove_all(dir_);
    }
    static Text status(const Text& alias, const Text& item) {
        Text r = "unset";
        EXPECT_EQ(mciSendStringA("status " + alias + " " + item, &r, 128), 0u);
        return r;
    }
    static bool ends_within(const Text& alias, int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            if (status(alias, "mode") == "stopped") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::filesystem::path dir_;
    Text file_;
};

TEST_F(MciTest, OpenPlayStatusClose) {
    Text alias = "啊吧从的饿"_gbk;
    ASSERT_EQ(mciSendStringA("open \"" + file_ + "\" type mpegvideo alias " + alias), 0u);
    EXPECT_EQ(status(alias, "mode"), "stopped");
    // 40 frames of 1152 samples at 44100 Hz.
    EXPECT_EQ(status(alias, "length"), std::to_string(40 * 1152 * 1000 / 44100));
    EXPECT_EQ(mciSendStringA("play " + alias), 0u);
    EXPECT_TRUE(ends_within(alias, 10000));
    // Played to the end, the device stays open and plays again.
    EXPECT_EQ(mciSendStringA("play " + alias + " wait"), 0u);
    EXPECT_EQ(status(alias, "mode"), "stopped");
    EXPECT_EQ(mciSendStringA("close " + alias), 0u);
    EXPECT_EQ(mciSendStringA("status " + alias + " mode"), MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(MciTest, TwoAliasesPlayTheSameFileAtOnce) {
    ASSERT_EQ(mciSendStringA("open \"" + file_ + "\" type mpegvideo alias one"), 0u);
    ASSERT_EQ(mciSendStringA("open \"" + file_ + "\" type mpegvideo alias TWO"), 0u);
    EXPECT_EQ(mciSendStringA("play one"), 0u);
    EXPECT_EQ(mciSendStringA("play two"), 0u); // aliases fold ASCII case
    EXPECT_TRUE(ends_within("one", 10000));
    EXPECT_TRUE(ends_within("Two", 10000));
}

TEST_F(MciTest, StopEndsPlayingAtOnce) {
    ByteSet long_one = silent_mp3(4000); // about 100 s
    Text file = file_ + ".long.mp3";
    ASSERT_TRUE(files::write_file(file, long_one));
    ASSERT_EQ(mciSendStringA("open \"" + file + "\" alias long"), 0u);
    ASSERT_EQ(mciSendStringA("play long"), 0u);
    EXPECT_EQ(mciSendStringA("stop long"), 0u);
    EXPECT_EQ(status("long", "mode"), "stopped");
    EXPECT_EQ(status("long", "position"), "0");
}

TEST_F(MciTest, Failures) {
    ASSERT_TRUE(files::write_file(file_ + ".txt", std::string_view("not audio at all")));
    ASSERT_TRUE(files::write_file(file_ + ".empty", std::string_view()));
    struct Case {
        Text command;
        unsigned error;
    } cases[] = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
        {"rewind x", MCIERR_UNRECOGNIZED_COMMAND},
        {"play nobody", MCIERR_INVALID_DEVICE_NAME},
        {"close nobody", MCIERR_INVALID_DEVICE_NAME},
        {"play", MCIERR_MISSING_PARAMETER},
        {"open \"" + file_ + ".missing\" alias a", MCIERR_FILE_NOT_FOUND},
        {"open \"" + file_ + ".txt\" alias a", MCIERR_INVALID_FILE},
        {"open \"" + file_ + ".empty\" alias a", MCIERR_INVALID_FILE},
        {"open \"" + file_ + "\" alias a sideways", MCIERR_UNRECOGNIZED_KEYWORD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mciSendStringA(c.command), c.error) << c.command;
    ASSERT_EQ(mciSendStringA("open \"" + file_ + "\" alias a"), 0u);
    EXPECT_EQ(mciSendStringA("open \"" + file_ + "\" alias A"), MCIERR_DUPLICATE_ALIAS);
    EXPECT_EQ(mciSendStringA("status a volume"), MCIERR_UNRECOGNIZED_KEYWORD);
}

TEST_F(MciTest, MissingOutputDeviceFailsThePlay) {
    ASSERT_EQ(mciSendStringA("open \"" + file_ + "\" alias nodev"), 0u);
    setenv("TOOLBOX_ALSA_DEVICE", "no_such_alsa_device", 1);
    EXPECT_EQ(mciSendStringA("play nodev"), MCIERR_HARDWARE);
    setenv("TOOLBOX_ALSA_DEVICE", "null", 1);
    EXPECT_EQ(status("nodev", "mode"), "stopped");
}

TEST_F(MciTest, StatusResultRespectsTheBufferSize) {
    ASSERT_EQ(mciSendStringA("open \"" + file_ + "\" alias buf"), 0u);
    Text r;
    EXPECT_EQ(mciSendStringA("status buf mode", &r, 4), 0u);
    EXPECT_EQ(r, "sto");
    EXPECT_EQ(mciSendStringA("status buf mode"), 0u); // no buffer at all
}

} // namespace
