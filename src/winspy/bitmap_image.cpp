#include "winspy/bitmap_image.h"

#include <cstring>

namespace {

void put_rgb(ByteSet& table, std::uint32_t rgb) { // as an RGBQUAD: blue, green, red, 0
    table.push_back(std::uint8_t(rgb));
    table.push_back(std::uint8_t(rgb >> 8));
    table.push_back(std::uint8_t(rgb >> 16));
    table.push_back(0);
}

template <class T> void put(ByteSet& out, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(std::uint8_t(std::uint64_t(v) >> (8 * i)));
}

int entries_for_bits(int bits) {
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 16:
    case 24:
    case 32:
        return 0;
    default:
        return -1;
    }
}

} // namespace

void BitmapImage::init_palettes() {
    palette2.clear();
    put_rgb(palette2, 0x000000);
    put_rgb(palette2, 0xFFFFFF);
    static const std::uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    palette16.clear();
    for (std::uint32_t c : vga)
        put_rgb(palette16, c);
    static const std::uint32_t head[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                           0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    static const std::uint32_t tail[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                           0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    palette256.clear();
    for (std::uint32_t c : head)
        put_rgb(palette256, c);
    for (std::uint32_t k = 10; k < 246; ++k) {
        std::uint32_t b = 0x40 * (k / 64), g = 0x20 * ((k / 8) % 8), r = 0x20 * (k % 8);
        put_rgb(palette256, (r << 16) | (g << 8) | b);
    }
    for (std::uint32_t c : tail)
        put_rgb(palette256, c);
    dib.clear();
}

std::int32_t BitmapImage::read_i32(std::size_t at) const {
    if (dib.size() < at + 4) return 0;
    std::int32_t v;
    std::memcpy(&v, dib.data() + at, 4);
    return v;
}

int BitmapImage::width() const {
    return read_i32(4);
}
int BitmapImage::height() const {
    return read_i32(8);
}

int BitmapImage::bit_count() const {
    if (dib.size() < 16) return 0;
    return dib[14] | (dib[15] << 8);
}

int BitmapImage::row_size_for_bits(int bits_per_row) {
    return ((bits_per_row + 31) >> 5) << 2;
}

int BitmapImage::row_bytes() const {
    int planes = dib.size() >= 14 ? (dib[12] | (dib[13] << 8)) : 0;
    return row_size_for_bits(width() * planes * bit_count());
}

int BitmapImage::pixel_size() const {
    return row_bytes() * height();
}

int BitmapImage::palette_entries(const ByteSet& header) {
    int bits = header.size() >= 16 ? (header[14] | (header[15] << 8)) : 0;
    return entries_for_bits(bits);
}

int BitmapImage::palette_bytes() const {
    ByteSet head(dib.begin(), dib.begin() + std::ptrdiff_t(std::min<std::size_t>(dib.size(), 40)));
    return palette_entries(head) * 4;
}

std::uint8_t* BitmapImage::info_address() {
    return dib.empty() ? nullptr : dib.data();
}

std::uint8_t* BitmapImage::pixel_address() {
    if (dib.empty()) return nullptr;
    std::size_t at = 40 + std::size_t(std::max(0, palette_bytes()));
    return at <= dib.size() ? dib.data() + at : nullptr;
}

std::uint8_t* BitmapImage::palette_address() {
    if (dib.empty() || bit_count() >= 16) {
        reserved2();
        return nullptr;
    }
    return dib.data() + 40;
}

ByteSet BitmapImage::file_header_bytes(const gdi::BITMAPFILEHEADER& h) {
    ByteSet out;
    put(out, h.bfType);
    put(out, h.bfSize);
    put(out, h.bfReserved1);
    put(out, h.bfReserved2);
    put(out, h.bfOffBits);
    return out;
}

ByteSet BitmapImage::info_header_bytes(const gdi::BITMAPINFOHEADER& h) {
    ByteSet out;
    put(out, h.biSize);
    put(out, h.biWidth);
    put(out, h.biHeight);
    put(out, h.biPlanes);
    put(out, h.biBitCount);
    put(out, h.biCompression);
    put(out, h.biSizeImage);
    put(out, h.biXPelsPerMeter);
    put(out, h.biYPelsPerMeter);
    put(out, h.biClrUsed);
    put(out, h.biClrImportant);
    return out;
}

bool BitmapImage::create_blank(int width, int height, int bits) {
    int entries = entries_for_bits(bits);
    // Sizes that are not positive would make no image (and a negative row count).
    if (entries < 0 || width <= 0 || height <= 0) return false;
    gdi::BITMAPINFOHEADER h{40, width, height, 1, gdi::WORD(bits), 0, 0, 0, 0, 0, 0};
    ByteSet d = info_header_bytes(h);
    d.resize(40 + std::size_t(entries) * 4 +
                 std::size_t(row_size_for_bits(width * bits)) * std::size_t(height),
             0);
    dib = std::move(d);
    const ByteSet* pal = bits == 1 ? &palette2 : bits == 4 ? &palette16 : bits == 8 ? &palette256 : nullptr;
    if (pal)
        std::memcpy(dib.data() + 40, pal->data(),
                    std::min<std::size_t>(pal->size(), std::size_t(palette_bytes())));
    return true;
}

bool BitmapImage::from_dc(gdi::HDC dc, const gdi::RECT& rect, int bits) {
    if (!dc || entries_for_bits(bits) < 0) return false;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (dib.empty() || bit_count() != bits || width() != w || height() != h) {
        dib.clear();
        if (!create_blank(w, h, bits)) return false;
    }
    gdi::HDC mem = gdi::CreateCompatibleDC(dc);
    void* section_bits = nullptr;
    gdi::HBITMAP section = gdi::CreateDIBSection(dc, reinterpret_cast<const gdi::BITMAPINFO*>(info_address()),
                                                 gdi::DIB_RGB_COLORS, &section_bits, nullptr, 0);
    gdi::HGDIOBJ old = gdi::SelectObject(mem, section);
    gdi::BitBlt(mem, 0, 0, w, h, dc, rect.left, rect.top, gdi::SRCCOPY);
    gdi::GdiFlush();
    if (section_bits) std::memcpy(pixel_address(), section_bits, std::size_t(pixel_size()));
    gdi::SelectObject(mem, old);
    gdi::DeleteObject(section);
    gdi::DeleteDC(mem);
    return true;
}

ByteSet BitmapImage::bmp_bytes() const {
    int pal = std::max(0, palette_bytes());
    gdi::BITMAPFILEHEADER f{0x4D42, gdi::DWORD(14 + dib.size()), 0, 0, gdi::DWORD(54 + pal)};
    ByteSet out = file_header_bytes(f);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

gdi::HBITMAP BitmapImage::capture_window(gdi::HWND hwnd, int bits) {
    gdi::DEVMODEA mode{};
    if (!gdi::EnumDisplaySettingsA(nullptr, gdi::ENUM_CURRENT_SETTINGS, &mode)) return 0;
    auto section_for = [](gdi::HDC dc, int w, int h, int b) {
        gdi::BITMAPINFO info{};
        info.bmiHeader = {40, w, h, 1, gdi::WORD(b), 0, 0, 0, 0, 0, 0};
        return gdi::CreateDIBSection(dc, &info, gdi::DIB_RGB_COLORS, nullptr, nullptr, 0);
    };
    if (!hwnd) {
        gdi::HDC screen = gdi::GetDC(0);
        gdi::HDC mem = gdi::CreateCompatibleDC(screen);
        gdi::HBITMAP out = section_for(screen, int(mode.dmPelsWidth), int(mode.dmPelsHeight),
                                       bits ? bits : int(mode.dmBitsPerPel));
        gdi::HGDIOBJ old = gdi::SelectObject(mem, out);
        gdi::BitBlt(mem, 0, 0, int(mode.dmPelsWidth), int(mode.dmPelsHeight), screen, 0, 0, gdi::SRCCOPY);
        gdi::SelectObject(mem, old);
        gdi::DeleteDC(mem);
        gdi::ReleaseDC(0, screen);
        return out;
    }
    if (windows::IsIconic(hwnd) || !windows::IsWindowVisible(hwnd)) return 0;
    gdi::RECT wr, cr;
    if (!windows::GetWindowRect(hwnd, &wr) || !windows::GetClientRect(hwnd, &cr)) return 0;
    gdi::HDC wdc = gdi::GetWindowDC(hwnd);
    gdi::HDC painted_dc = gdi::CreateCompatibleDC(wdc);
    gdi::HBITMAP painted = gdi::CreateCompatibleBitmap(wdc, wr.right - wr.left, wr.bottom - wr.top);
    gdi::HGDIOBJ old_painted = gdi::SelectObject(painted_dc, painted);
    if (!gdi::PrintWindow(hwnd, painted_dc, 0)) {
        gdi::SelectObject(painted_dc, old_painted);
        gdi::DeleteObject(painted);
        gdi::DeleteDC(painted_dc);
        gdi::ReleaseDC(hwnd, wdc);
        return 0;
    }
    gdi::POINT origin{0, 0};
    windows::ClientToScreen(hwnd, &origin);
    gdi::HDC client_dc = gdi::CreateCompatibleDC(wdc);
    gdi::HBITMAP client = gdi::CreateCompatibleBitmap(wdc, cr.right + 1, cr.bottom + 1);
    gdi::HGDIOBJ old_client = gdi::SelectObject(client_dc, client);
    gdi::BitBlt(client_dc, 0, 0, cr.right + 1, cr.bottom + 1, painted_dc, origin.x - wr.left,
                origin.y - wr.top, gdi::SRCCOPY);
    gdi::SelectObject(painted_dc, old_painted);
    gdi::DeleteObject(painted);
    gdi::DeleteDC(painted_dc);
    gdi::HBITMAP out = client;
    if (bits) {
        gdi::HDC section_dc = gdi::CreateCompatibleDC(wdc);
        out = section_for(wdc, cr.right, cr.bottom, bits);
        gdi::HGDIOBJ old = gdi::SelectObject(section_dc, out);
        gdi::BitBlt(section_dc, 0, 0, cr.right, cr.bottom, client_dc, 0, 0, gdi::SRCCOPY);
        gdi::SelectObject(section_dc, old);
        gdi::DeleteDC(section_dc);
    }
    gdi::SelectObject(client_dc, old_client);
    if (bits) gdi::DeleteObject(client);
    gdi::DeleteDC(client_dc);
    gdi::ReleaseDC(hwnd, wdc);
    return out;
}

int BitmapImage::copy_bitmap_rect(gdi::HBITMAP source, gdi::HBITMAP* dest, int sx, int sy, int width,
                                  int height, int dx, int dy) {
    gdi::BITMAP bm{};
    if (!dest || !gdi::GetObjectA(source, sizeof bm, &bm)) return 0;
    gdi::HDC src_dc = gdi::CreateCompatibleDC(0);
    gdi::HGDIOBJ old_src = gdi::SelectObject(src_dc, source);
    gdi::BITMAP dm{};
    if (!gdi::GetObjectA(*dest, sizeof dm, &dm)) {
        gdi::BITMAPINFO info{};
        info.bmiHeader = {40, bm.bmWidth, bm.bmHeight, 1, bm.bmBitsPixel, 0, 0, 0, 0, 0, 0};
        *dest = gdi::CreateDIBSection(src_dc, &info, gdi::DIB_RGB_COLORS, nullptr, nullptr, 0);
    }
    gdi::HDC dst_dc = gdi::CreateCompatibleDC(0);
    gdi::HGDIOBJ old_dst = gdi::SelectObject(dst_dc, *dest);
    int ok = gdi::BitBlt(dst_dc, dx, dy, width, height, src_dc, sx, sy, gdi::SRCCOPY) ? 1 : 0;
    gdi::SelectObject(src_dc, old_src);
    gdi::SelectObject(dst_dc, old_dst);
    gdi::DeleteDC(src_dc);
    gdi::DeleteDC(dst_dc);
    return ok;
}

ByteSet BitmapImage::from_hbitmap(gdi::HBITMAP bitmap) {
    gdi::BITMAP bm{};
    if (!gdi::GetObjectA(bitmap, sizeof bm, &bm)) return {};
    // Room for the header and the largest colour table GetDIBits writes after it.
    ByteSet info(40 + 256 * 4, 0);
    auto* bi = reinterpret_cast<gdi::BITMAPINFO*>(info.data());
    gdi::HDC dc = gdi::GetDC(0);
    gdi::GetDIBits(dc, bitmap, 0, 0, nullptr, bi, gdi::DIB_RGB_COLORS);
    gdi::BITMAPINFOHEADER h = bi->bmiHeader;
    ByteSet pixels(h.biSizeImage, 0);
    gdi::GetDIBits(dc, bitmap, 0, gdi::UINT(bm.bmHeight), pixels.data(), bi, gdi::DIB_RGB_COLORS);
    gdi::ReleaseDC(0, dc);
    std::size_t table = std::size_t(std::max(0, entries_for_bits(h.biBitCount))) * 4;
    gdi::DWORD off = gdi::DWORD(14 + h.biSize + table);
    gdi::BITMAPFILEHEADER f{0x4D42, gdi::DWORD(off + h.biSizeImage), 0, 0, off};
    ByteSet out = file_header_bytes(f);
    out.insert(out.end(), info.begin(), info.begin() + std::ptrdiff_t(40 + table));
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
