/*
 * Serves reads, writes and deletes of registry paths from key files on disk. A call turns its GBK
 * path into UTF-8, lets the path helpers tell an extension, a program id and a FileExts item
 * apart, and then works on the one or two files that answer for it. KeyFile loads a file whole,
 * changes its lines in memory and puts nothing on disk until save(). No state is kept between
 * calls, so each one reads its files again. A path that no helper recognises ends in nothing or
 * false.
 */
#include "platform/registry/registry.h"

#include "platform/codepage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace registry {
namespace {

namespace fs = std::filesystem;

// The variable counts only when it holds an absolute path. An unset, empty or relative one gives
// way to the fallback under HOME, or under /tmp where HOME is unset or empty too.
fs::path xdg_dir(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    if (v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback;
}
fs::path applications_dir() {
    return xdg_dir("XDG_DATA_HOME", ".local/share") / "applications";
}
// The user's own choices: the first list a lookup reads.
fs::path user_mimeapps_file() {
    return xdg_dir("XDG_CONFIG_HOME", ".config") / "mimeapps.list";
}
// The classes' defaults: read after the user's choices (and the system's), as Windows reads
// HKEY_CLASSES_ROOT only where the user chose nothing.
fs::path class_mimeapps_file() {
    return applications_dir() / "mimeapps.list";
}

// A key file (mimeapps.list, a .desktop entry): its lines, read and written whole.
struct KeyFile {
    std::vector<std::string> lines;

    // A file that is missing or cannot be opened loads as no lines, just like an empty one, so a
    // first write starts from nothing.
    static KeyFile load(const fs::path& p) {
        KeyFile k;
        std::ifstream in(p);
        for (std::string l; std::getline(in, l);)
            k.lines.push_back(l);
        return k;
    }
    bool save(const fs::path& p) const {
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        // The lines go to a file beside the target that is then renamed over it, so a failed write
        // leaves the old file as it was. The inner block closes the stream before the rename.
        fs::path tmp = p;
        tmp += ".tmp";
        {
            std::ofstream out(tmp, std::ios::trunc);
            if (!out) return false;
            for (auto& l : lines)
                out << l << '\n';
            if (!out.flush()) return false;
        }
        fs::rename(tmp, p, ec);
        return !ec;
    }
    // Index range [begin, end) of the section's lines after its header; begin 0 when missing.
    std::pair<std::size_t, std::size_t> section(const std::string& name) const {
        // The first header of that name wins. The lines "[A]", "x=1", "", "[B]" give {1, 3} for
        // "A", the blank line included. A section that exists begins at 1 or later, which leaves 0
        // free to mean missing.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] != "[" + name + "]") continue;
            std::size_t j = i + 1;
            while (j < lines.size() && !(lines[j].size() > 1 && lines[j][0] == '['))
                ++j;
            return {i + 1, j};
        }
        return {0, 0};
    }
    // The "=" is part of the comparison, so "Name" does not match a "Name[de]=" line, and neither
    // does a line with a space before its "=".
    std::optional<std::string> get(const std::string& sec, const std::string& key) const {
        auto [b, e] = section(sec);
        for (std::size_t i = b; b && i < e; ++i)
            if (lines[i].compare(0, key.size() + 1, key + "=") == 0) return lines[i].substr(key.size() + 1);
        return std::nullopt;
    }
    // True when the key already held the value (nothing changed).
    bool set(const std::string& sec, const std::string& key, const std::string& value) {
        auto [b, e] = section(sec);
        if (!b) {
            lines.push_back("[" + sec + "]");
            lines.push_back(key + "=" + value);
            return false;
        }
        for (std::size_t i = b; i < e; ++i)
            if (lines[i].compare(0, key.size() + 1, key + "=") == 0) {
                if (lines[i] == key + "=" + value) return true;
                lines[i] = key + "=" + value;
                return false;
            }
        std::size_t at = e;
        while (at > b && lines[at - 1].empty())
            --at;
        lines.insert(lines.begin() + long(at), key + "=" + value);
        return false;
    }
    // Takes out the first line with the key and leaves the header, even over an empty section.
    // False means that the lines are unchanged and need no save().
    bool erase(const std::string& sec, const std::string& key) {
        auto [b, e] = section(sec);
        for (std::size_t i = b; b && i < e; ++i)
            if (lines[i].compare(0, key.size() + 1, key + "=") == 0) {
                lines.erase(lines.begin() + long(i));
                return true;
            }
        return false;
    }
};

const char kDefaultApps[] = "Default Applications";
const char kAddedAssociations[] = "Added Associations";
const char kEntry[] = "Desktop Entry";

// A program id or extension as a file name part: no separators, no dot files.
bool plain_name(const std::string& s) {
    // The name is joined to a folder path, where a separator would lead into another folder, and
    // it is written into key files, where a line break would split the line.
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s)
        if (c == '/' || c == '\\' || c == '\0' || c == '\n' || c == '\r') return false;
    return true;
}

// Values go into key files on one line.
bool one_line(const std::string& s) {
    // The rest of a broken value would be a line of its own, which the next load could take for a
    // key or a section header.
    return s.find_first_of("\r\n") == std::string::npos;
}

// Desktop entry string escapes.
std::string escape_string(const std::string& s) {
    // C:\temp is stored as C:\\temp, so that its \t does not come back as a tab when read_value
    // undoes the escapes.
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Which .desktop key holds a program id's value, by the rest of the path.
struct ProgIdPath {
    std::string prog_id;
    std::string key; // the verbatim value's key
};
std::optional<ProgIdPath> prog_id_path(const std::string& path) {
    struct Row {
        const char* suffix;
        const char* key;
    } rows[] = {{"\\shell\\open\\command\\", "X-Open-Command"},
                {"\\DefaultIcon\\", "X-Default-Icon"},
                {"\\", "Name"}};
    // Longest suffix first, since "\" ends all three forms: "jsfile\DefaultIcon\" has to yield
    // jsfile with X-Default-Icon before the last row can see it.
    for (auto& r : rows) {
        std::string suf = r.suffix;
        if (path.size() > suf.size() && path.compare(path.size() - suf.size(), suf.size(), suf) == 0) {
            std::string id = path.substr(0, path.size() - suf.size());
            // Refusing a leading dot keeps extension paths such as ".js\" from passing for program
            // ids.
            if (!plain_name(id) || id[0] == '.') return std::nullopt;
            return ProgIdPath{id, r.key};
        }
    }
    return std::nullopt;
}

// ".js\" -> "js"
std::optional<std::string> extension_key(const std::string& path) {
    // Three characters are the least: the dot, one for the extension and the backslash. A deeper
    // path such as ".js\shell\" passes here but fails in plain_name by its inner backslash.
    if (path.size() < 3 || path[0] != '.' || path.back() != '\\') return std::nullopt;
    std::string ext = path.substr(1, path.size() - 2);
    if (!plain_name(ext)) return std::nullopt;
    return ext;
}

// HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts\.js" + "\OpenWithList",
// "\OpenWithProgids" or "\": the extension and which list.
const char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.";
// The prefix, compared with case, ends in the extension's dot. What follows it, "js\OpenWithList",
// gives {"js", "\OpenWithList"}, and "js\" gives {"js", "\"} for the item itself.
std::optional<std::pair<std::string, std::string>> file_exts_path(const std::string& path) {
    std::string pre = kFileExts;
    if (path.compare(0, pre.size(), pre) != 0) return std::nullopt;
    std::string rest = path.substr(pre.size());
    for (const char* tail : {"\\OpenWithList", "\\OpenWithProgids", "\\"}) {
        std::string t = tail;
        if (rest.size() > t.size() && rest.compare(rest.size() - t.size(), t.size(), t) == 0) {
            std::string ext = rest.substr(0, rest.size() - t.size());
            if (plain_name(ext)) return std::make_pair(ext, t);
        }
    }
    return std::nullopt;
}

std::string desktop_id(const std::string& prog_id) {
    return prog_id + ".desktop";
}

} // namespace

Text mime_type_of_extension(const Text& extension) {
    struct Row {
        const char* ext;
        const char* mime;
    } rows[] = {{"js", "application/javascript"},
                {"json", "application/json"},
                {"txt", "text/plain"},
                {"html", "text/html"},
                {"htm", "text/html"}};
    // Only ASCII letters are folded, whatever the locale, so "JS" is looked up as "js".
    std::string e;
    for (char c : extension)
        e += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (auto& r : rows)
        if (e == r.ext) return r.mime;
    return {};
}

Text exec_line_of_command(const Text& command) {
    // The steps below compare single bytes. That works in UTF-8 but not in GBK, where the second
    // byte of a character can equal a backslash.
    std::string cmd = codepage::gbk_to_utf8(command);
    std::string program = cmd, tail;
    for (const char* arg : {" \"%1\"", " %1"}) {
        auto at = cmd.find(arg);
        if (at != std::string::npos) {
            program = cmd.substr(0, at);
            tail = cmd.substr(at + std::strlen(arg));
            break;
        }
    }
    while (!program.empty() && program.back() == ' ')
        program.pop_back();
    // Outer quotes come off because the quoting below adds its own: "C:\a b\x.exe" "%1" becomes
    // "C:\\a b\\x.exe" %f. The size test keeps a lone quote from counting as a pair.
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    // Exec quoting: the argument in double quotes, with " ` $ \ escaped; % doubled.
    std::string q = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        if (c == '%') q += '%';
        q += c;
    }
    q += "\" %f";
    return codepage::utf8_to_gbk(q);
}

std::optional<Text> read_value(HKEY root, const Text& path_gbk) {
    const std::string path = codepage::gbk_to_utf8(path_gbk);
    if (root != HKEY_CLASSES_ROOT) return std::nullopt;
    // Answers from the class list alone; the user's own choice is not consulted.
    if (auto ext = extension_key(path)) {
        Text mime = mime_type_of_extension(*ext);
        if (mime.empty()) return std::nullopt;
        auto v = KeyFile::load(class_mimeapps_file()).get(kDefaultApps, mime);
        if (!v) return std::nullopt;
        // The value is a list and its first entry counts: "jsfile.desktop;" is cut to
        // "jsfile.desktop" and then to "jsfile".
        std::string id = v->substr(0, v->find(';'));
        const std::string suffix = ".desktop";
        if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
            id.resize(id.size() - suffix.size());
        return codepage::utf8_to_gbk(id);
    }
    if (auto p = prog_id_path(path)) {
        fs::path file = applications_dir() / desktop_id(p->prog_id);
        if (!fs::exists(file)) return std::nullopt;
        auto v = KeyFile::load(file).get(kEntry, p->key);
        if (!v) return std::nullopt;
        std::string raw;
        for (std::size_t i = 0; i < v->size(); ++i) { // undo escape_string
            // A backslash takes the next character with it, so \\t yields a backslash and a plain
            // t. One at the very end of the value is kept.
            if ((*v)[i] == '\\' && i + 1 < v->size()) {
                char n = (*v)[++i];
                raw += n == 't' ? '\t' : n;
            } else {
                raw += (*v)[i];
            }
        }
        return codepage::utf8_to_gbk(raw);
    }
    return std::nullopt;
}

bool write_value(HKEY root, const Text& path_gbk, const Text& value_gbk) {
    const std::string path = codepage::gbk_to_utf8(path_gbk);
    const std::string value = codepage::gbk_to_utf8(value_gbk);
    if (root != HKEY_CLASSES_ROOT || !one_line(value)) return false;
    if (auto ext = extension_key(path)) {
        Text mime = mime_type_of_extension(*ext);
        // The value is a program id that becomes a file name, hence the stricter check. Its
        // .desktop file need not exist yet.
        if (mime.empty() || !plain_name(value)) return false;
        const std::string app = desktop_id(value) + ";";
        KeyFile classes = KeyFile::load(class_mimeapps_file());
        // set() returns true when the entry was there already, and the save is skipped. A failed
        // save ends the call before the user's list is touched.
        if (!classes.set(kDefaultApps, mime, app) && !classes.save(class_mimeapps_file())) return false;
        // Where the user has no default of their own the class's one becomes it, so that every
        // lookup (the system's lists come before the classes') finds it; a choice of their own stays.
        KeyFile user = KeyFile::load(user_mimeapps_file());
        // An entry with an empty value counts as no choice.
        if (auto own = user.get(kDefaultApps, mime); own && !own->empty()) return true;
        user.set(kDefaultApps, mime, app);
        return user.save(user_mimeapps_file());
    }
    auto p = prog_id_path(path);
    if (!p) return false;
    fs::path file = applications_dir() / desktop_id(p->prog_id);
    KeyFile k = KeyFile::load(file);
    // A new group goes in front of whatever the file held. Type and NoDisplay come only with it,
    // so later writes to the same id do not add them again.
    if (!k.section(kEntry).first) {
        k.lines.insert(k.lines.begin(), {"[Desktop Entry]", "Type=Application", "NoDisplay=true"});
    }
    k.set(kEntry, p->key, escape_string(value));
    // The X- key keeps the command for read_value to return as it was written, while Exec is the
    // form derived from it for the desktop.
    if (p->key == "X-Open-Command") {
        k.set(kEntry, "Exec", codepage::gbk_to_utf8(exec_line_of_command(value_gbk)));
        // The program id's extension: "jsfile" serves "js".
        std::string id = p->prog_id;
        // A bare "file" is too short, as it would leave an empty extension. An unknown extension
        // leaves MimeType alone.
        if (id.size() > 4 && id.compare(id.size() - 4, 4, "file") == 0) {
            Text mime = mime_type_of_extension(id.substr(0, id.size() - 4));
            if (!mime.empty()) k.set(kEntry, "MimeType", mime + ";");
        }
    } else if (p->key == "X-Default-Icon") {
        // Icon drops a trailing resource index, which X-Default-Icon keeps: "C:\app.exe,-2"
        // becomes "C:\app.exe". A comma followed by anything but digits and minus signs belongs to
        // the name and stays.
        std::string icon = value;
        auto comma = icon.rfind(',');
        if (comma != std::string::npos && comma + 1 < icon.size() &&
            icon.find_first_not_of("-0123456789", comma + 1) == std::string::npos)
            icon.resize(comma);
        k.set(kEntry, "Icon", escape_string(icon));
    }
    return k.save(file);
}

bool delete_item(HKEY root, const Text& path_gbk) {
    const std::string path = codepage::gbk_to_utf8(path_gbk);
    if (root == HKEY_CURRENT_USER) {
        auto fe = file_exts_path(path);
        if (!fe) return false;
        Text mime = mime_type_of_extension(fe->first);
        if (mime.empty()) return false;
        KeyFile k = KeyFile::load(user_mimeapps_file());
        // Both OpenWith items stand for the same line, so once one is deleted, deleting the other
        // finds nothing and returns false.
        bool erased = fe->second == "\\" ? k.erase(kDefaultApps, mime) : k.erase(kAddedAssociations, mime);
        return erased && k.save(user_mimeapps_file());
    }
    if (root != HKEY_CLASSES_ROOT) return false;
    // Only the id's own path removes the entry file; its command and icon paths return false. The
    // mimeapps lists are not changed.
    if (auto p = prog_id_path(path); p && p->key == "Name") { // the whole program id
        std::error_code ec;
        return fs::remove(applications_dir() / desktop_id(p->prog_id), ec);
    }
    return false;
}

} // namespace registry
