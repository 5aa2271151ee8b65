#include "platform/shellexec/shellexec.h"

#include "platform/codepage.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shellexec {
namespace {

std::mutex g_mutex;
Starter g_starter;

Text text_of(const char* s) {
    return s ? Text(s) : Text();
}

bool is_address(const std::string& f) {
    auto colon = f.find(':');
    if (colon == std::string::npos || colon < 2) return false; // "C:" is a drive, not a scheme
    for (std::size_t i = 0; i < colon; ++i) {
        char c = f[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

bool is_program(const std::string& f) {
    struct stat st {};
    return ::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

// fork twice so the program is nobody's child here; exec reports failure through a pipe.
bool start_detached(const std::vector<std::string>& argv, const std::string& directory) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) {
            char e = 1;
            (void)!::write(fds[1], &e, 1);
            ::_exit(127);
        }
        ::execvp(args[0], args.data());
        char e = 1;
        (void)!::write(fds[1], &e, 1);
        ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    char e = 0;
    bool failed = ::read(fds[0], &e, 1) == 1;
    ::close(fds[0]);
    return !failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool start(const std::vector<std::string>& argv, const std::string& directory) {
    Starter s;
    {
        std::lock_guard lock(g_mutex);
        s = g_starter;
    }
    return s ? s(argv, directory) : start_detached(argv, directory);
}

} // namespace

void set_starter(Starter starter) {
    std::lock_guard lock(g_mutex);
    g_starter = std::move(starter);
}

std::vector<Text> split_parameters(const Text& line) {
    std::vector<Text> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size()) break;
        Text a;
        bool quoted = false;
        // GBK trail bytes are never '"' or a blank (both below 0x40), so bytes can be scanned.
        for (; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == ' ' || c == '\t'))
                break;
            else
                a += c;
        }
        parts.push_back(a);
    }
    return parts;
}

std::vector<std::string> command_for(const Text& verb_gbk, const Text& file_gbk, const Text& parameters) {
    const std::string verb = verb_gbk.empty() ? "open" : verb_gbk;
    const std::string file = codepage::gbk_to_utf8(file_gbk);
    if (file.empty()) return {};
    std::vector<std::string> argv;
    if (verb == "runas") {
        argv = {"pkexec"};
        // pkexec clears the environment; a window needs the display back.
        for (const char* v : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
            if (const char* val = std::getenv(v)) {
                if (argv.size() == 1) argv.push_back("env");
                argv.push_back(std::string(v) + "=" + val);
            }
        argv.push_back(file);
    } else if (verb == "open") {
        if (is_address(file) || !is_program(file)) {
            // A document or address: its handler opens it. xdg-open would read a leading "-" as
            // an option.
            if (file[0] == '-') return {};
            return {"xdg-open", file};
        }
        argv = {file};
    } else {
        return {};
    }
    for (auto& p : split_parameters(parameters))
        argv.push_back(codepage::gbk_to_utf8(p));
    return argv;
}

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters,
                        const char* directory, int) {
    auto argv = command_for(text_of(verb), text_of(file), text_of(parameters));
    if (argv.empty()) return SE_ERR_NOASSOC;
    return start(argv, codepage::gbk_to_utf8(text_of(directory))) ? 42 : SE_ERR_FNF;
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
    if (!info || info->cbSize != 60) return 0;
    info->hInstApp = ShellExecuteA(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters,
                                   info->lpDirectory, info->nShow);
    return info->hInstApp > 32;
}

} // namespace shellexec
