// The declarations against the Windows headers as 32-bit code sees them: every data type's member
// offsets and size, and every command's parameter sizes. The numbers come from the public
// MinGW-w64 headers through clang for i686-w64-mingw32: the test writes a C++ file of sizeof and
// offsetof expressions, compiles it to assembly and reads the constants back.
#include "api_sources.h"
#include "apiassist/api_data.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

constexpr unsigned kNone = 0xFFFFFFFFu;     // no such member or parameter
constexpr unsigned kBitField = 0xFFFFFFFEu; // a bit-field: it has no offset of its own
constexpr unsigned kMacro = 0xFFFFFFFDu;    // the headers give the function as a macro only

// Reviewed differences from the headers, "类型_.member" or "命令_.parameter" -> why.
const std::map<std::string, std::string> kDeliberate = {
    {"发送消息整数_.lParam", "lParam carries the address of a value for the messages that fill one"},
    {"查询注册表整数值_.lpData", "reads a REG_DWORD value into an integer; LPBYTE takes data of any type"},
    {"写注册表整数值_.lpData", "writes a REG_DWORD value from an integer; LPBYTE takes data of any type"},
};

// Our own data types with no Windows structure behind them -> the C type of the same size.
const std::map<std::string, std::string> kOwnTypes = {
    {"长整数拆分_", "ULARGE_INTEGER"},
    {"颜色值_", "COLORREF"},
    {"文本缓冲区_", "CHAR[MAX_PATH]"},
    {"字节缓冲区_", "LPBYTE"}, // a byte set member is the address of its data
};

// Functions the headers give only as macros; their declarations are checked by hand.
const std::set<std::string> kMacros = {"RtlMoveMemory", "RtlZeroMemory", "RtlFillMemory"};

// Easy Language's sizes: texts, byte sets and subroutine pointers are addresses.
unsigned basic_size(const Text& type) {
    static const std::map<Text, unsigned> sizes = {
        {"字节型"_gbk, 1}, {"短整数型"_gbk, 2},   {"整数型"_gbk, 4},     {"长整数型"_gbk, 8},
        {"小数型"_gbk, 4}, {"双精度小数"_gbk, 8}, {"逻辑型"_gbk, 4},     {"日期时间型"_gbk, 8},
        {"文本型"_gbk, 4}, {"字节集"_gbk, 4},     {"子程序指针"_gbk, 4}, {"备注型"_gbk, 4}};
    const auto it = sizes.find(type);
    return it == sizes.end() ? 0 : it->second;
}

std::string u8(const Text& gbk) {
    return codepage::gbk_to_utf8(gbk);
}

// The C paths an Easy Language member name may stand for: nested members are flattened with
// "_" between the names (a one-element array of structures through its element).
std::vector<std::string> c_paths(const std::string& name) {
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
    std::vector<std::string> out = {""};
    size_t from = 0;
    for (;;) {
        const size_t us = name.find('_', from);
        const std::string part = name.substr(from, us == std::string::npos ? std::string::npos : us - from);
        for (auto& p : out)
            p += part;
        if (us == std::string::npos) break;
        from = us + 1;
        if (part.empty() || us + 1 == name.size()) {
            for (auto& p : out)
                p += "_";
            continue;
        }
        std::vector<std::string> next;
        for (const auto& p : out)
            for (const char* sep : {"_", ".", "[0]."})
                next.push_back(p + sep);
        out.swap(next);
    }
    return out;
}

struct Member {
    Text name;
    unsigned offset = 0, size = 0;
    bool filler = false;
    std::vector<std::string> paths;
    size_t probe = 0; // first of its (offset, size) probe pairs
};

struct Layout {
    Text name;
    std::string c_type;
    unsigned size = 0;
    std::vector<Member> members;
    size_t probe = 0; // its sizeof
};

struct Param {
    Text name;
    unsigned size = 0, pointee = 0; // pointee: 0 = passed by value
};

struct Command {
    Text alias;
    std::string c_name;
    std::vector<Param> params;
    size_t probe = 0; // the header's parameter count, then (size, pointee) per parameter
};

// Everything the test compares, read from the embedded sources, and the C++ file that asks clang.
struct Probes {
    std::vector<Layout> layouts;
    std::vector<Command> commands;
    size_t n_values = 0;
    std::map<Text, unsigned> type_sizes;
    std::vector<unsigned> values;
    std::string error;
};

void read_layouts(Probes& p) {
    for (const auto& name : declared(api_type_source(), ".数据类型 "_gbk)) {
        DataTypeDecl d;
        Text text;
        api_build_struct_decl_in(api_type_source(), name, d, text);
        Layout l;
        l.name = name;
        const auto own = kOwnTypes.find(u8(name));
        l.c_type = own != kOwnTypes.end() ? own->second : u8(api_trim(d.comment));
        for (size_t i = 0; i < d.member_names.size(); ++i) {
            Member m;
            m.name = d.member_names[i];
            m.offset = l.size;
            m.size =
                basic_size(d.member_types[i]) * (d.member_dims[i].empty() ? 1 : std::stoul(d.member_dims[i]));
            m.filler = starts(m.name, "填充"_gbk);
            if (own == kOwnTypes.end() && !m.filler) m.paths = c_paths(m.name);
            l.size += m.size;
            l.members.push_back(m);
        }
        p.type_sizes[name] = l.size;
        p.layouts.push_back(l);
    }
}

void read_commands(Probes& p) {
    for (const auto& alias : declared(api_dll_source(), ".DLL命令 "_gbk)) {
        DllCommandDecl d;
        Text text;
        api_build_dll_decl_in(api_dll_source(), api_type_source(), alias, d, text);
        Command c;
        c.alias = alias;
        c.c_name = d.exported_name;
        for (size_t i = 0; i < d.param_names.size(); ++i) {
            const auto& t = d.param_types[i];
            const bool structure = !api_is_basic_type(t);
            const unsigned elem = structure ? p.type_sizes[t] : basic_size(t);
            Param q;
            q.name = d.param_names[i];
            // A data type is always passed by its address.
            if (d.param_by_ref[i] || d.param_array[i] || structure) {
                q.size = 4;
                q.pointee = elem;
            } else {
                q.size = elem;
            }
            c.params.push_back(q);
        }
        p.commands.push_back(c);
    }
}

const char* kPrelude = R"(#include <winsock2.h>
#include <windows.h>
#include <wininet.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <tlhelp32.h>
#include <mmsystem.h>
#include <winspool.h>
#include <winnetwk.h>
#include <winver.h>
#include <imm.h>
#include <urlmon.h>
#include <commctrl.h>
#include <winsvc.h>
template<class T> struct el_ptr { using type = void; static constexpr bool is = false; };
template<class T> struct el_ptr<T*> { using type = T; static constexpr bool is = true; };
template<class T> constexpr unsigned el_sizeof() { if constexpr (requires { sizeof(T); }) return sizeof(T); else return 0; }
template<class A> constexpr unsigned el_pointee() {
  if constexpr (el_ptr<A>::is) return el_sizeof<typename el_ptr<A>::type>(); else return 0xFFFFFFFFu; }
#define EL_PARAM(CC) template<class R, class... A> constexpr unsigned el_param(R (CC*)(A...), unsigned i, bool to) { \
  const unsigned size[] = {sizeof...(A), sizeof(A)...}, pointee[] = {0u, el_pointee<A>()...}; \
  return i > sizeof...(A) ? 0xFFFFFFFFu : to ? pointee[i] : size[i]; }
EL_PARAM(__stdcall)
EL_PARAM(__cdecl)
#define EL_OFF(T, M) ([](auto* p) constexpr -> unsigned { using U = typename el_ptr<decltype(p)>::type; \
  if constexpr (requires { &p->M; }) return __builtin_offsetof(U, M); \
  else if constexpr (requires { p->M; }) return 0xFFFFFFFEu; else return 0xFFFFFFFFu; }(static_cast<T*>(nullptr)))
#define EL_SIZE(T, M) ([](auto* p) constexpr -> unsigned { \
  if constexpr (requires { &p->M; }) return sizeof(p->M); else return 0xFFFFFFFFu; }(static_cast<T*>(nullptr)))
)";

// The C++ file whose `el_values` holds, in order: per data type its sizeof and per member and
// candidate path (offset, size); per command the header's parameter count and per declared
// parameter (size, pointee size).
std::string source_of(Probes& p) {
    std::ostringstream s;
    s << kPrelude << "extern \"C\" constexpr unsigned el_values[] = {\n";
    size_t n = 0;
    for (auto& l : p.layouts) {
        l.probe = n++;
        s << "sizeof(" << l.c_type << "),\n";
        for (auto& m : l.members) {
            m.probe = n;
            for (const auto& path : m.paths) {
                s << "EL_OFF(" << l.c_type << ", " << path << "), EL_SIZE(" << l.c_type << ", " << path
                  << "),\n";
                n += 2;
            }
        }
    }
    for (auto& c : p.commands) {
        c.probe = n;
        n += 1 + 2 * c.params.size();
        const std::string f = "(decltype(&" + c.c_name + "))nullptr";
        std::ostringstream header, macro;
        header << "el_param(" << f << ", 0, false),\n";
        macro << kMacro << "u,\n";
        for (size_t i = 1; i <= c.params.size(); ++i) {
            header << "el_param(" << f << ", " << i << ", false), el_param(" << f << ", " << i
                   << ", true),\n";
            macro << "0u, 0u,\n";
        }
        s << "#ifdef " << c.c_name << "\n" << macro.str() << "#else\n" << header.str() << "#endif\n";
    }
    s << "};\n";
    p.n_values = n;
    return s.str();
}

// The constants of `el_values` in clang's assembly.
std::vector<unsigned> read_values(std::istream& in) {
    std::vector<unsigned> out;
    std::string line;
    bool in_array = false;
    while (std::getline(in, line)) {
        if (!in_array) {
            in_array = line.rfind("_el_values:", 0) == 0;
            continue;
        }
        std::istringstream f(line);
        std::string directive;
        unsigned long long v = 0;
        f >> directive >> v;
        if (directive == ".long")
            out.push_back(static_cast<unsigned>(v));
        else if (directive == ".zero")
            out.insert(out.end(), v / 4, 0u);
        else
            break;
    }
    return out;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

const Probes& probes() {
    static const Probes p = [] {
        Probes r;
        read_layouts(r);
        read_commands(r);
        const auto dir = std::filesystem::temp_directory_path() / ("api_layout_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "probe.cpp") << source_of(r);
        const std::string cmd = "clang++ --target=i686-w64-mingw32 -std=c++20 -w -S -o '" +
                                (dir / "probe.s").string() + "' '" + (dir / "probe.cpp").string() + "' 2> '" +
                                (dir / "errors.txt").string() + "'";
        if (std::system(cmd.c_str()) != 0) {
            r.error = "clang failed (needs clang and mingw-w64-i686-dev): " +
                      slurp(dir / "errors.txt").substr(0, 6000);
        } else {
            std::ifstream s(dir / "probe.s");
            r.values = read_values(s);
            if (r.values.size() != r.n_values)
                r.error = "read " + std::to_string(r.values.size()) + " of " + std::to_string(r.n_values) +
                          " values";
        }
        std::filesystem::remove_all(dir);
        return r;
    }();
    return p;
}

// The differences that the reviewed list does not explain, and the reviewed entries of these
// declarations that no longer differ, one line each.
std::string unexplained(const std::vector<std::pair<std::string, std::string>>& found,
                        const std::set<std::string>& names) {
    std::string out;
    std::set<std::string> keys;
    for (const auto& [key, what] : found) {
        keys.insert(key);
        if (!kDeliberate.count(key)) out += key + ": " + what + "\n";
    }
    for (const auto& [key, why] : kDeliberate)
        if (names.count(key.substr(0, key.find('.'))) && !keys.count(key))
            out += key + ": reviewed, but no longer differs\n";
    return out;
}

TEST(ApiLayout, EveryDataTypeHasTheHeadersOffsetsAndSize) {
    const auto& p = probes();
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.layouts.size(), 93u);
    std::vector<std::pair<std::string, std::string>> found;
    std::set<std::string> names;
    for (const auto& l : p.layouts) {
        const std::string type = u8(l.name);
        names.insert(type);
        const unsigned want = p.values[l.probe];
        if (l.size != want)
            found.push_back(
                {type, "size " + std::to_string(l.size) + ", " + l.c_type + " " + std::to_string(want)});
        for (const auto& m : l.members) {
            if (m.filler || kOwnTypes.count(type)) continue;
            const std::string key = type + "." + u8(m.name);
            unsigned off = kNone, size = kNone;
            for (size_t k = 0; k < m.paths.size() && off == kNone; ++k) {
                off = p.values[m.probe + 2 * k];
                size = p.values[m.probe + 2 * k + 1];
            }
            if (off == kNone) {
                found.push_back({key, "no such member in " + l.c_type});
            } else if (off != kBitField) {
                if (off != m.offset)
                    found.push_back(
                        {key, "offset " + std::to_string(m.offset) + ", header " + std::to_string(off)});
                if (size != m.size)
                    found.push_back(
                        {key, "size " + std::to_string(m.size) + ", header " + std::to_string(size)});
            }
        }
    }
    const auto u = unexplained(found, names);
    EXPECT_TRUE(u.empty()) << u;
}

TEST(ApiLayout, EveryCommandsParametersHaveTheHeadersSizes) {
    const auto& p = probes();
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 857u);
    std::vector<std::pair<std::string, std::string>> found;
    std::set<std::string> macros, names;
    for (const auto& c : p.commands) {
        const std::string alias = u8(c.alias);
        names.insert(alias);
        const unsigned count = p.values[c.probe];
        if (count == kMacro) {
            macros.insert(c.c_name);
            continue;
        }
        auto size_of = [&](size_t i) { return p.values[c.probe + 2 * i - 1]; };
        auto pointee_of = [&](size_t i) { return p.values[c.probe + 2 * i]; };
        size_t i = 1, j = 0; // the next parameter of the header and of the declaration
        for (; i <= count && j < c.params.size(); ++i, ++j) {
            const auto& q = c.params[j];
            const std::string key = alias + "." + u8(q.name);
            const unsigned want = size_of(i), to = pointee_of(i);
            // A structure passed by value (POINT, SIZE) is declared as its members, "pt_x", "pt_y".
            unsigned have = q.size;
            const auto us = q.name.rfind('_');
            if (to == kNone && q.pointee == 0 && have < want && us != Text::npos) {
                while (have < want && j + 1 < c.params.size() && c.params[j + 1].pointee == 0 &&
                       c.params[j + 1].name.compare(0, us + 1, q.name, 0, us + 1) == 0)
                    have += c.params[++j].size;
            }
            if (have != want) {
                found.push_back({key, "size " + std::to_string(have) + ", header " + std::to_string(want)});
            } else if (q.pointee != 0 && to == kNone) {
                found.push_back({key, "passes an address where the function takes a value"});
            } else if (q.pointee != 0 && to != 0 && q.pointee != to) {
                found.push_back(
                    {key, "points to " + std::to_string(q.pointee) + " bytes, header " + std::to_string(to)});
            }
        }
        if (i != count + 1 || j != c.params.size())
            found.push_back(
                {alias, std::to_string(c.params.size()) + " parameters, header " + std::to_string(count)});
    }
    const auto u = unexplained(found, names);
    EXPECT_TRUE(u.empty()) << u;
    EXPECT_EQ(macros, kMacros);
}

} // namespace
