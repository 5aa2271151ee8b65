// The generic program icon for any existing file.
#include "platform/x11/shellapi.h"

#include "platform/files.h"
#include "platform/x11/x11_internal.h"

#include <sys/stat.h>

#include <cstring>

namespace shellapi {
namespace {

// A small window: dark outline, blue title band, white body; drawn at any size.
std::vector<std::uint32_t> program_picture(int n) {
    std::vector<std::uint32_t> p(std::size_t(n) * std::size_t(n), 0);
    int m = n / 8, band = n / 4;
    for (int y = m; y < n - m; ++y)
        for (int x = 0; x < n; ++x) {
            bool edge = x == 0 || x == n - 1 || y == m || y == n - m - 1;
            std::uint32_t c = edge ? 0xFF202020 : (y < m + band ? 0xFF2F5FBF : 0xFFFFFFFF);
            p[std::size_t(y) * std::size_t(n) + std::size_t(x)] = c;
        }
    return p;
}

} // namespace

std::uintptr_t SHGetFileInfoA(const char* path, DWORD attributes, SHFILEINFOA* info, UINT size, UINT flags) {
    if (!path || !*path || !info || size < sizeof(SHFILEINFOA)) return 0;
    struct stat st;
    if (::stat(files::to_native(path).c_str(), &st) != 0) return 0;
    *info = SHFILEINFOA{};
    info->dwAttributes = attributes;
    Text name = path;
    std::size_t slash = name.rfind('/');
    if (slash != Text::npos) name = name.substr(slash + 1);
    std::strncpy(info->szDisplayName, name.c_str(), sizeof info->szDisplayName - 1);
    if (flags & SHGFI_ICON) {
        int n = (flags & SHGFI_SMALLICON) ? 16 : 32;
        info->hIcon = x11::make_icon(n, n, program_picture(n));
        if (!info->hIcon) return 0;
    }
    return 1;
}

} // namespace shellapi
