/*
 * Searches the example-routine database and starts the program that opens a routine file. Searches
 * walk the one shared database from its first record and return record numbers, which callers use
 * later to go back to a record. Walking moves the database's current record, so a caller must go
 * to the record it wants before reading. Text is compared as GBK with ASCII case ignored, stepping
 * over whole characters. Programs are started through a replaceable function.
 */
#include "apiassist/api_routines.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <cstring>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

edb::Database g_api_routine_db;
bool g_api_routine_db_open = false;

namespace {

// Starts a program with its arguments and does not wait for it; a short-lived child reaps it so
// that no zombie is left behind.
bool spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // These pointers refer to the strings in `argv`, which outlive the spawn call. The list must
    // end with a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // Collect it when it ends without blocking the caller.
    std::thread([pid] {
        // The detached thread blocks in waitpid until the program ends and drops its status. The
        // caller therefore learns only whether the start worked.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::function<bool(const std::vector<std::string>&)> g_starter = spawn_detached;

// The search resumes behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty.
Text replace_all(Text s, const Text& what, const Text& with) {
    for (size_t at = s.find(what); at != Text::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

// Gives the record numbers that meet `cond`, or none when the database is not open. Stepping past
// each hit lets the next find move on. The current record is not restored.
template <class Cond> std::vector<int> walk(Cond cond) {
    std::vector<int> out;
    if (!g_api_routine_db_open || !g_api_routine_db.go_first()) return out;
    while (g_api_routine_db.find(cond)) {
        out.push_back(g_api_routine_db.current());
        g_api_routine_db.skip(1);
    }
    return out;
}

} // namespace

bool api_open_routine_database() {
    g_api_routine_db_open = g_api_routine_db.open(files::config_path("API例程.edb"_gbk), "API例程"_gbk);
    return g_api_routine_db_open;
}

Text api_lower_ascii(const Text& s) {
    Text out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // Trail bytes can lie in the range of A to Z: in the pair C4 41 the 41 must stay, or the
        // character would change. A lone lead byte at the very end is simply kept.
        if (c >= 0x81 && i + 1 < out.size()) {
            ++i; // lead byte: its trail byte is never a letter of its own
            continue;
        }
        if (c >= 'A' && c <= 'Z') out[i] = char(c - 'A' + 'a');
    }
    return out;
}

namespace {
// Finds `needle` in `hay` at character boundaries only (a GBK trail byte may look like ASCII).
bool contains_gbk(const Text& hay, const Text& needle) {
    if (needle.empty()) return true;
    // Adding on the left avoids an unsigned wrap when the needle is longer than the text.
    for (size_t i = 0; i + needle.size() <= hay.size();) {
        if (hay.compare(i, needle.size(), needle) == 0) return true;
        i += static_cast<unsigned char>(hay[i]) >= 0x81 && i + 1 < hay.size() ? 2 : 1;
    }
    return false;
}
} // namespace

bool api_contains_no_case(const Text& hay, const Text& needle) {
    return contains_gbk(api_lower_ascii(hay), api_lower_ascii(needle));
}

// The "/" ties the match to the start of a listed name: "Text" is not found in "/GetText".
bool api_routine_mentions_api(const edb::Database& db, const Text& api_name) {
    return contains_gbk(api_lower_ascii(db.read_text(kRoutineApis)), "/" + api_lower_ascii(api_name));
}

bool api_routine_name_matches(const edb::Database& db, const Text& search_text) {
    return contains_gbk(api_lower_ascii(db.read_text(kRoutineName)), api_lower_ascii(search_text));
}

// A record that mentions several of the names is returned once, and an empty list of names finds
// nothing.
std::vector<int> api_find_related_routines(const std::vector<Text>& api_names) {
    return walk([&](const edb::Database& db) {
        for (const auto& n : api_names)
            if (api_routine_mentions_api(db, n)) return true;
        return false;
    });
}

// An empty search text matches every record.
std::vector<int> api_search_routines(const Text& search_text) {
    return walk([&](const edb::Database& db) { return api_routine_name_matches(db, search_text); });
}

std::vector<std::pair<Text, int>> api_routine_names() {
    std::vector<std::pair<Text, int>> out;
    if (!g_api_routine_db_open) return out;
    g_api_routine_db.go_first();
    // Record numbers count from 1. The last record is the current one afterwards.
    for (int r = 1; r <= g_api_routine_db.record_count(); ++r) {
        g_api_routine_db.go_to(r);
        out.emplace_back(g_api_routine_db.read_text(kRoutineName), r);
    }
    return out;
}

Text api_ide_program_path() {
    Text dir = replace_all(files::run_directory() + "/", "wizard", "");
    // One pass can leave a double slash, as "////" becomes "//", hence the loop. A run directory
    // "/opt/e/wizard" gives "/opt/e//", then "/opt/e/" and finally "/opt/e/e.exe".
    while (dir.find("//") != Text::npos)
        dir = replace_all(dir, "//", "/");
    return dir + "e.exe";
}

bool api_open_e_file(const Text& path) {
    const Text ide = api_ide_program_path();
    if (files::file_exists(ide)) return g_starter({files::to_native(ide), files::to_native(path)});
    // A bare program name is enough for the default starter, since posix_spawnp looks it up in
    // PATH.
    return g_starter({"xdg-open", files::to_native(path)});
}

void api_set_program_starter(std::function<bool(const std::vector<std::string>& argv)> starter) {
    // An empty function brings the default starter back.
    g_starter = starter ? std::move(starter) : spawn_detached;
}

// The folder must already end with its separator, as the parts are only joined. If "a.e" and
// "a1.e" exist, the result is "a2.e". No file is created here.
Text api_free_routine_path(const Text& folder, const Text& name) {
    Text path = folder + name;
    if (!files::file_exists(path)) return path;
    Text stem = name;
    if (stem.size() >= 2 && stem.compare(stem.size() - 2, 2, ".e") == 0) stem.resize(stem.size() - 2);
    for (int n = 1;; ++n) {
        path = folder + stem + std::to_string(n) + ".e";
        if (!files::file_exists(path)) return path;
    }
}
