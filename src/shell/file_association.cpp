#include "shell/file_association.h"

#include "platform/registry/registry.h"

bool shell_register_file_association(const Text& program, const Text& extension, const Text& icon_file,
                                     bool clear_user_choice, const Text& description) {
    using namespace registry;
    bool result = true;
    if (clear_user_choice) {
        const Text key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\." + extension;
        for (const char* item : {"\\OpenWithList", "\\OpenWithProgids", "\\"})
            delete_item(HKEY_CURRENT_USER, key + item);
    }
    const Text prog_id = extension + "file";
    const struct {
        Text path, value;
    } rows[] = {
        {"." + extension + "\\", prog_id},
        {prog_id + "\\", description},
        {prog_id + "\\DefaultIcon\\", icon_file + ",0"},
        {prog_id + "\\shell\\open\\command\\", program + " \"%1\""},
    };
    for (auto& r : rows) {
        auto now = read_value(HKEY_CLASSES_ROOT, r.path);
        if (now && *now == r.value) continue;
        if (!write_value(HKEY_CLASSES_ROOT, r.path, r.value)) result = false;
    }
    return result;
}
