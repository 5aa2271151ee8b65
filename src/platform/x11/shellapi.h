// SHGetFileInfoA stand-in: the icon the shell shows for a file. Linux programs carry no icons,
// so every existing file gets the generic program picture, as Windows shows for a program
// without its own icon.
#pragma once
#include "platform/x11/gdi.h"

namespace shellapi {

using gdi::DWORD;
using gdi::HICON;
using gdi::UINT;

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr UINT SHGFI_ICON = 0x100, SHGFI_LARGEICON = 0x0, SHGFI_SMALLICON = 0x1;

struct SHFILEINFOA {
    HICON hIcon = 0; // the caller's, to be freed with DestroyIcon
    int iIcon = 0;
    DWORD dwAttributes = 0;
    char szDisplayName[260]{};
    char szTypeName[80]{};
};

// Returns non-zero on success; with SHGFI_ICON the icon is 16 x 16 (SHGFI_SMALLICON) or 32 x 32.
std::uintptr_t SHGetFileInfoA(const char* path, DWORD attributes, SHFILEINFOA* info, UINT size, UINT flags);

} // namespace shellapi
