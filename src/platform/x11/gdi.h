// GDI stand-in over xcb: device contexts of windows (drawn on the X server) and memory device
// contexts with bitmaps and DIB sections (pixels in our memory), the calls the window spy and
// the bitmap class make. Window DCs draw with the raster operation as the GC function and
// IncludeInferiors, so a DC of the desktop draws over every window.
// Nothing here throws; a bad handle makes a call fail (0 / false).
#pragma once
#include "platform/x11/windows.h"

#include <cstdint>

namespace gdi {

using windows::BOOL;
using windows::DWORD;
using windows::HWND;
using windows::LONG;
using windows::POINT;
using windows::RECT;
using windows::UINT;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR
using HGDIOBJ = std::uintptr_t;
using HDC = std::uintptr_t;
using HBITMAP = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HICON = std::uintptr_t;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

// SetROP2 modes (R2_*), 1 to 16.
constexpr int R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOTXORPEN = 10, R2_NOP = 11, R2_COPYPEN = 13,
              R2_WHITE = 16;
constexpr int PS_SOLID = 0, PS_NULL = 5;
constexpr int WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8;
constexpr DWORD SRCCOPY = 0xCC0020;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DI_MASK = 1, DI_IMAGE = 2, DI_NORMAL = 3;
constexpr DWORD BI_RGB = 0;
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};
struct DEVMODEA { // the fields the system reads
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
};
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);

// Window DCs: GetDC gives the client area, GetWindowDC the window; 0 or the desktop window is
// the whole screen.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// A memory DC holding a 1 x 1 monochrome bitmap until another is selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// Window DC (or 0): 32 bits per pixel; memory DC: the bit count of its selected bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// info: a BITMAPINFO with its colour table for 1, 4 and 8 bits; height < 0 is top-down.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);                   // stock objects and selected objects are kept
int GetObjectA(HGDIOBJ object, int size, void* out); // BITMAP of a bitmap

int SetROP2(HDC dc, int mode); // returns the previous mode
// Outline with the selected pen, inside with the selected brush (R2_NOTXORPEN leaves a white
// brush's inside unchanged).
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// SRCCOPY into a memory DC, from a memory DC or a window DC (the pixels the screen shows).
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL GdiFlush();
// The window's own pixels into the DC at (0, 0); false when the window is not mapped.
BOOL PrintWindow(HWND hwnd, HDC dc, UINT flags);
// bits null: fills the header (and biSizeImage); else converts the rows into bits in the
// header's bit count, with the colour table after the header for 8 bits or fewer.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

// Draws the icon scaled to width x height (0: its own size), blended by its alpha.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                UINT flags);
BOOL DestroyIcon(HICON icon);

BOOL EnumDisplaySettingsA(const char* device, DWORD mode, DEVMODEA* out);

} // namespace gdi
