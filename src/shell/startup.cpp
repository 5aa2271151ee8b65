#include "shell/startup.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/shellexec/shellexec.h"
#include "shell/globals.h"

void shell_module_init_body() {}

int shell_module_init() {
    shell_module_init_body();
    return 0;
}

void init_process_heap_body() {}

int init_process_heap() {
    g_process_heap = GetProcessHeap();
    init_process_heap_body();
    return 0;
}

Text shell_maker_page(const Text& path) {
    Text site = settings::get("maker_site");
    for (const char* scheme : {"https://", "http://"})
        if (site.rfind(scheme, 0) == 0) site = site.substr(std::char_traits<char>::length(scheme));
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return "https://" + site + path;
}

Text shell_product_file_name() {
    return "墨舟编程助手"_gbk;
}

void shell_finish_self_update(const Text& run_dir, const Text& program_file) {
    const Text product = shell_product_file_name();
    // Windows refuses to delete a running program, which made both steps fail harmlessly when
    // the program already had its name; here the delete would succeed and remove the program.
    if (program_file == product) return;
    shell_delete_file(run_dir + "/" + product);
    shell_rename_file(run_dir + "/" + program_file, run_dir + "/" + product);
}

namespace {
Text unquote(Text a) {
    if (a.size() >= 2 && a.front() == '"' && a.back() == '"') return a.substr(1, a.size() - 2);
    return a;
}
} // namespace

std::vector<Text> shell_command_line_args(int argc, char** argv) {
    std::vector<Text> out;
    for (int i = 1; i < argc; ++i)
        out.push_back(unquote(files::from_native(argv[i])));
    return out;
}

std::vector<Text> shell_split_command_line(const Text& line) {
    std::vector<Text> parts = shellexec::split_parameters(line);
    if (!parts.empty()) parts.erase(parts.begin()); // the program name
    return parts;
}
