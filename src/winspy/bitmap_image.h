// BitmapImage: one device-independent bitmap in memory (a packed DIB: the 40-byte info header,
// the colour table, the pixel rows) and the bytes of its ".bmp" file.
#pragma once
#include "platform/text.h"
#include "platform/x11/gdi.h"

#include <cstdint>

class BitmapImage {
  public:
    BitmapImage() { construct(); }
    void construct() { init_palettes(); }

    void init_palettes();
    // Captures the rectangle (left, top, right, bottom) of a device context.
    bool from_dc(gdi::HDC dc, const gdi::RECT& rect, int bits);
    std::uint8_t* pixel_address();
    int pixel_size() const;
    int row_bytes() const;
    bool create_blank(int width, int height, int bits);
    void reserved1(int, int, int) {}
    std::uint8_t* info_address();
    int width() const;
    int height() const;
    static int row_size_for_bits(int bits_per_row);
    std::uint8_t* palette_address();
    int bit_count() const;
    static ByteSet file_header_bytes(const gdi::BITMAPFILEHEADER& h);
    static ByteSet info_header_bytes(const gdi::BITMAPINFOHEADER& h);
    void reserved2() {}
    int palette_bytes() const;
    static int palette_entries(const ByteSet& header);
    ByteSet bmp_bytes() const;
    // The screen (hwnd 0) or a window's client area; bits 0 keeps the display's. The caller
    // frees the bitmap with delete_object. 0 when minimised, hidden or not printable.
    gdi::HBITMAP capture_window(gdi::HWND hwnd, int bits = 0);
    // Copies width x height pixels from (sx, sy) of source to (dx, dy) of *dest, making *dest a DIB
    // section of the source's bit count when it holds no bitmap. 1 on success, 0 on failure.
    int copy_bitmap_rect(gdi::HBITMAP source, gdi::HBITMAP* dest, int sx, int sy, int width, int height,
                         int dx = 0, int dy = 0);
    ByteSet from_hbitmap(gdi::HBITMAP bitmap);
    void delete_object(gdi::HGDIOBJ object) { gdi::DeleteObject(object); }

    ByteSet palette2, palette16, palette256;
    ByteSet dib;

  private:
    std::int32_t read_i32(std::size_t at) const;
};
