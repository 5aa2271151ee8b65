// Stand-ins for routines owned elsewhere (see regex_pending.h). Replace each body by a call of
// the real routine when it lands.
#include "regexjson/page/regex_pending.h"
#include "platform/files.h"
#include "regexjson/page/regex_tree_page.h"
#include "regexjson/regex_tree.h"
#include "script/js_editor.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>

extern char** environ;

void regex_pending_open_pattern_database(const Text& mdb_path) {
    regex_open_pattern_database(mdb_path);
}

void regex_pending_fill_tree_children(const Text& parent_number) {
    regex_fill_tree_children(parent_number, -1, ui::ctl("树型框1"));
}

void regex_pending_js_load_word_list() { js_load_word_list(); }

void regex_pending_shell_open(const Text& url) {
    std::string u = files::to_native(url); // UTF-8, as the desktop's opener wants it
    char verb[] = "xdg-open";
    char* argv[] = {verb, u.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0)
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach(); // reaped, result not examined
}
