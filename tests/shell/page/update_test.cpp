// The update download against a local server with Range support, its progress text, and the
// update window's thread from download to the verified program.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/wintrust/wintrust.h"
#include "shell/globals.h"
#include "shell/page/update_window.h"
#include "shell/update.h"
#include "ui/runtime.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The server: started once for all tests of this file.
class Server {
  public:
    explicit Server(const fs::path& root) {
        fs::create_directories(root);
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        std::string script = std::string(TOOLBOX_SOURCE_DIR) + "/tests/shell/page/range_server.py";
        std::string r = root.string();
        char py[] = "python3";
        char* argv[] = {py, script.data(), r.data(), nullptr};
        posix_spawnp(&pid_, "python3", &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        // The port line; a signal (a child of another test ending) may interrupt the read.
        std::string line;
        char c = 0;
        for (;;) {
            ssize_t n = ::read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            line += c;
        }
        ::close(fds[0]);
        port_ = std::atoi(line.c_str());
    }
    ~Server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = 0;
    int port_ = 0;
};

std::string pattern(std::size_t n) {
    std::string s(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char((i * 7 + i / 251) & 0xFF);
    return s;
}

struct Progress {
    std::int32_t total = -1, downloaded = 0, this_call = 0;
    int calls = 0;
};
Progress g_progress;
bool g_stop_on_first_call = false;
void record_progress(std::int32_t total, std::int32_t downloaded, std::int32_t, std::int32_t this_call) {
    g_progress.total = total;
    g_progress.downloaded = downloaded;
    g_progress.this_call = this_call;
    ++g_progress.calls;
    if (g_stop_on_first_call) update_request_stop();
}

class UpdateDownload : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("update_srv_" + std::to_string(::getpid()));
        server_ = new Server(root_);
        std::ofstream(root_ / "Kelvarin2.5.exe", std::ios::binary) << pattern(100000);
    }
    static void TearDownTestSuite() {
        delete server_;
        fs::remove_all(root_);
    }
    void SetUp() override {
        ASSERT_GT(server_->port(), 0);
        dir_ = fs::temp_directory_path() / ("update_dl_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::remove(root_ / "requests.log");
        g_progress = {};
        g_stop_on_first_call = false;
        update_clear_stop();
        boxes_.clear();
        ui::set_message_box_answerer([this](const Text& t, const Text& title, int) {
            boxes_.push_back(title + "|" + t);
            return answer_;
        });
    }
    void TearDown() override {
        ui::set_message_box_answerer(nullptr);
        fs::remove_all(dir_);
    }
    Text url(const std::string& query = "", const std::string& file = "/Kelvarin2.5.exe") const {
        return "http://127.0.0.1:" + std::to_string(server_->port()) + file + query;
    }
    Text local(const char* name) const { return files::from_native((dir_ / name).string()); }
    std::string read(const Text& f) const {
        auto b = files::read_file(f);
        return b ? to_text(*b) : "<missing>";
    }
    std::string requests() const {
        std::ifstream in(root_ / "requests.log");
        std::string all, l;
        while (std::getline(in, l))
            all += l + "\n";
        return all;
    }
    static inline fs::path root_;
    static inline Server* server_ = nullptr;
    fs::path dir_;
    std::vector<Text> boxes_;
    int answer_ = ui::IDYES;
};

TEST_F(UpdateDownload, WholeFileWithoutRange) {
    const Text part = local("Kelvarin.exe.tmp");
    files::write_file(part, std::string_view("stale content that is longer than nothing"));
    EXPECT_EQ(update_download_file(url(), part, record_progress, 0, false), 0);
    EXPECT_EQ(read(part), pattern(100000)) << "created or truncated";
    EXPECT_EQ(requests(), "/Kelvarin2.5.exe|\n") << "no Range header";
    EXPECT_EQ(g_progress.total, 100000);
    EXPECT_EQ(g_progress.downloaded, 100000);
    EXPECT_EQ(g_progress.this_call, 100000);
    EXPECT_GE(g_progress.calls, 10) << "reads of 10,240 bytes";
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(UpdateDownload, ResumeAppendsFromTheOffset) {
    const Text part = local("Kelvarin.exe.tmp");
    files::write_file(part, std::string_view(pattern(100000).substr(0, 30000)));
    EXPECT_EQ(update_download_file(url(), part, record_progress, 30000, true), 0);
    EXPECT_EQ(read(part), pattern(100000));
    EXPECT_EQ(requests(), "/Kelvarin2.5.exe|bytes=30000-\n");
    EXPECT_EQ(g_progress.total, 100000) << "the announced rest plus the part on disk";
    EXPECT_EQ(g_progress.downloaded, 100000);
    EXPECT_EQ(g_progress.this_call, 70000);
}

TEST_F(UpdateDownload, ServerIgnoringTheRangeStartsOver) {
    const Text part = local("Kelvarin.exe.tmp");
    files::write_file(part, std::string_view(pattern(100000).substr(0, 30000)));
    EXPECT_EQ(update_download_file(url("?norange"), part, record_progress, 30000, true), 0);
    EXPECT_EQ(read(part), pattern(100000)) << "not appended to the part";
}

TEST_F(UpdateDownload, ResponseWithoutLengthHasTotalZero) {
    const Text part = local("Kelvarin.exe.tmp");
    EXPECT_EQ(update_download_file(url("?nolength"), part, record_progress, 0, false), 0);
    EXPECT_EQ(read(part), pattern(100000));
    EXPECT_EQ(g_progress.total, 0);
}

TEST_F(UpdateDownload, StopEndsAfterTheCurrentReadAndKeepsThePart) {
    const Text part = local("Kelvarin.exe.tmp");
    g_stop_on_first_call = true;
    EXPECT_EQ(update_download_file(url("?slow"), part, record_progress, 0, false), -1);
    EXPECT_EQ(g_progress.calls, 1);
    std::string kept = read(part);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_EQ(kept, pattern(100000).substr(0, kept.size()));
    EXPECT_TRUE(boxes_.empty()) << "a stop shows nothing";
    EXPECT_EQ(shell::g_update_file, 0) << "closed";
}

TEST_F(UpdateDownload, FailuresTellTheUser) {
    struct Case {
        Text url, file;
        const char* box;
    } cases[] = {
        {url("", "/missing.exe"), local("a.tmp"), "|不能打开该URL!"},
        {"http://127.0.0.1:1/x.exe", local("b.tmp"), "|不能打开该URL!"},
        {url(), local("no/such/folder.tmp"), "|不能打开本地的文件!"},
    };
    for (auto& c : cases) {
        boxes_.clear();
        EXPECT_EQ(update_download_file(c.url, c.file, record_progress, 0, false), -1) << c.box;
        EXPECT_EQ(boxes_, std::vector<Text>{codepage::utf8_to_gbk(c.box)});
    }
}

TEST(UpdateProgress, StatusLinesAndBar) {
    struct Case {
        std::int64_t total, downloaded, elapsed, this_call;
        const char* text;
        int bar;
    } cases[] = {
        {0, 10240, 10, 10240,
         "正在下载:Kelvarin.exe\r\n文件大小:0MB\r\n已下载:0.01MB\r\n所用时间:0秒\r\n下载速度:1000KB/秒\r\n",
         -1},
        {2097152, 1048576, 2000, 1048576,
         "正在下载:Kelvarin.exe\r\n文件大小:2MB\r\n已下载:1MB\r\n所用时间:2秒\r\n下载速度:512KB/秒\r\n"
         "剩余时间:0时0分2秒",
         5000},
        {3815424, 1024, 1000, 1024,
         "正在下载:Kelvarin.exe\r\n文件大小:3.64MB\r\n已下载:0MB\r\n所用时间:1秒\r\n下载速度:1KB/秒\r\n"
         "剩余时间:1时2分5秒",
         2},
        {1234567, 1572864, 1500, 0,
         "正在下载:Kelvarin.exe\r\n文件大小:1.18MB\r\n已下载:1.5MB\r\n所用时间:1秒\r\n下载速度:0KB/秒\r\n",
         12740},
    };
    for (auto& c : cases) {
        EXPECT_EQ(update_progress_text(c.total, c.downloaded, c.elapsed, c.this_call),
                  codepage::utf8_to_gbk(c.text))
            << c.total;
        EXPECT_EQ(update_progress_position(c.total, c.downloaded), c.bar) << c.total;
    }
    EXPECT_EQ(update_number_text(1.006), "1.01");
    EXPECT_EQ(update_number_text(0.004), "0");
    EXPECT_EQ(update_number_text(2.10), "2.1");
    EXPECT_EQ(update_number_text(10), "10");
}

// The thread's steps from the partial file to the program it would run.
TEST_F(UpdateDownload, VerifiedProgramIsRunUnverifiedIsNot) {
    const Text key_private = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
    const Text ini = local("settings.ini");
    settings::set_override_file(ini);
    std::vector<Text> ran;
    update_set_finisher([&](const Text& program) { ran.push_back(program); });
    const Text part = local("Kelvarin.exe.tmp"), program = local("Kelvarin.exe");
    const ByteSet served = to_bytes(pattern(100000));
    struct Case {
        const char* what;
        Text public_key, signer;
        bool sign;
        bool runs;
    } cases[] = {
        {"signed by the maker", wintrust::public_key_of(key_private), settings::get("update_publisher"), true,
         true},
        {"no key configured", "", settings::get("update_publisher"), true, false},
        {"signed by someone else", wintrust::public_key_of(key_private), "某人"_gbk, true, false},
        {"no signature", wintrust::public_key_of(key_private), "", false, false},
    };
    for (auto& c : cases) {
        files::write_file(ini, "[设置]\r\nupdate_public_key="_gbk + c.public_key + "\r\n");
        fs::remove(root_ / "Kelvarin2.5.exe.sig");
        if (c.sign)
            std::ofstream(root_ / "Kelvarin2.5.exe.sig")
                << wintrust::signature_file_text(served, c.signer, key_private);
        ran.clear();
        boxes_.clear();
        answer_ = ui::IDNO;
        files::write_file(part, std::string_view("old part")); // asked about; No starts over
        update_run(url(), part, program);
        EXPECT_EQ(ran.size(), c.runs ? 1u : 0u) << c.what;
        EXPECT_FALSE(files::file_exists(part)) << c.what;
        EXPECT_EQ(files::file_exists(program), c.runs) << c.what << ": an unverified program does not stay";
        EXPECT_EQ(files::file_exists(program + ".sig"), c.runs) << c.what << ": nor does its signature";
        ASSERT_GE(boxes_.size(), 1u) << c.what;
        EXPECT_EQ(boxes_[0], "提示：|文件已存在，是否断点续传？"_gbk);
        if (c.runs) {
            EXPECT_EQ(read(program), pattern(100000));
            EXPECT_EQ(boxes_.size(), 1u);
        } else {
            EXPECT_EQ(boxes_.back(), "软件更新|无法验证新版本的数字签名，更新已取消。"_gbk) << c.what;
        }
    }
    update_set_finisher(nullptr);
    settings::set_override_file({});
}

} // namespace
