// GDI objects and drawing: window DCs on the X server, memory DCs over our own pixels.
#include "platform/x11/gdi.h"

#include "platform/x11/x11_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace gdi {
namespace {

struct Bitmap {
    int w = 0, h = 0, bpp = 32, stride = 0;
    bool top_down = false, dib_section = false;
    std::vector<RGBQUAD> palette;
    std::vector<BYTE> bits;

    BYTE* row(int y) { return bits.data() + std::size_t(top_down ? y : h - 1 - y) * std::size_t(stride); }
    std::uint32_t get(int x, int y) { // 0x00RRGGBB
        BYTE* p = row(y);
        auto pal = [&](unsigned i) -> std::uint32_t {
            if (i >= palette.size()) return 0;
            const RGBQUAD& q = palette[i];
            return (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
        };
        switch (bpp) {
        case 32:
        case 24: {
            BYTE* q = p + x * (bpp / 8);
            return (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[1]) << 8) | q[0];
        }
        case 16: {
            unsigned v = p[x * 2] | (p[x * 2 + 1] << 8);
            auto c = [](unsigned f) { return (f * 255 + 15) / 31; };
            return (c((v >> 10) & 31) << 16) | (c((v >> 5) & 31) << 8) | c(v & 31);
        }
        case 8:
            return pal(p[x]);
        case 4:
            return pal((p[x / 2] >> ((x & 1) ? 0 : 4)) & 15);
        default:
            return pal((p[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    unsigned nearest(std::uint32_t rgb) const {
        unsigned best = 0;
        long bd = -1;
        for (unsigned i = 0; i < palette.size(); ++i) {
            long dr = long((rgb >> 16) & 255) - palette[i].rgbRed,
                 dg = long((rgb >> 8) & 255) - palette[i].rgbGreen, db = long(rgb & 255) - palette[i].rgbBlue;
            long d = dr * dr + dg * dg + db * db;
            if (bd < 0 || d < bd) {
                bd = d;
                best = i;
            }
        }
        return best;
    }
    void set(int x, int y, std::uint32_t rgb) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        BYTE* p = row(y);
        switch (bpp) {
        case 32:
        case 24: {
            BYTE* q = p + x * (bpp / 8);
            q[0] = BYTE(rgb);
            q[1] = BYTE(rgb >> 8);
            q[2] = BYTE(rgb >> 16);
            if (bpp == 32) q[3] = 0;
            return;
        }
        case 16: {
            unsigned v =
                ((((rgb >> 16) & 255) >> 3) << 10) | ((((rgb >> 8) & 255) >> 3) << 5) | ((rgb & 255) >> 3);
            p[x * 2] = BYTE(v);
            p[x * 2 + 1] = BYTE(v >> 8);
            return;
        }
        case 8:
            p[x] = BYTE(nearest(rgb));
            return;
        case 4: {
            int sh = (x & 1) ? 0 : 4;
            p[x / 2] = BYTE((p[x / 2] & ~(15 << sh)) | (nearest(rgb) << sh));
            return;
        }
        default: {
            int sh = 7 - x % 8;
            p[x / 8] = BYTE((p[x / 8] & ~(1 << sh)) | (nearest(rgb) << sh));
        }
        }
    }
};

struct Pen {
    int style = PS_SOLID, width = 1;
    COLORREF colour = 0;
};
struct Brush {
    bool null = false;
    COLORREF colour = 0xFFFFFF;
};
struct Icon {
    int w = 0, h = 0;
    std::vector<std::uint32_t> argb;
};
struct Dc {
    bool memory = false;
    HWND hwnd = 0; // window DCs
    int rop = R2_COPYPEN;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HBITMAP bitmap = 0;
};

struct Object {
    enum Kind { kBitmap, kPen, kBrush, kIcon, kDc } kind;
    explicit Object(Kind k) : kind(k) {}
    bool stock = false;
    Bitmap bitmap;
    Pen pen;
    Brush brush;
    Icon icon;
    Dc dc;
};

struct Table {
    std::recursive_mutex m;
    std::map<std::uintptr_t, Object> objects;
    std::uintptr_t next = 0x1000;
    std::uintptr_t stock[9]{};
    HBITMAP stock_bitmap = 0;

    std::uintptr_t add(Object o) {
        std::uintptr_t h = next;
        next += 4;
        objects.emplace(h, std::move(o));
        return h;
    }
    Object* find(std::uintptr_t h, Object::Kind k) {
        auto it = objects.find(h);
        return it != objects.end() && it->second.kind == k ? &it->second : nullptr;
    }
    Table() {
        auto brush = [&](bool null, COLORREF c) {
            Object o(Object::kBrush);
            o.stock = true;
            o.brush = {null, c};
            return add(std::move(o));
        };
        auto pen = [&](int style, COLORREF c) {
            Object o(Object::kPen);
            o.stock = true;
            o.pen = {style, 1, c};
            return add(std::move(o));
        };
        stock[WHITE_BRUSH] = brush(false, 0xFFFFFF);
        stock[BLACK_BRUSH] = brush(false, 0);
        stock[NULL_BRUSH] = brush(true, 0);
        stock[WHITE_PEN] = pen(PS_SOLID, 0xFFFFFF);
        stock[BLACK_PEN] = pen(PS_SOLID, 0);
        stock[NULL_PEN] = pen(PS_NULL, 0);
        Object b(Object::kBitmap);
        b.stock = true;
        b.bitmap.w = b.bitmap.h = 1;
        b.bitmap.bpp = 1;
        b.bitmap.stride = 4;
        b.bitmap.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        b.bitmap.bits.assign(4, 0);
        stock_bitmap = add(std::move(b));
    }
};

Table& table() {
    static Table t;
    return t;
}

std::uint32_t rgb_of(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

int stride_of(int w, int bpp) {
    return ((w * bpp + 31) >> 5) << 2;
}

// The R2_* mode as the X function: the same truth tables over pen (source) and screen.
std::uint32_t gx_function(int rop) {
    static const std::uint8_t gx[17] = {3, 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    return rop >= 1 && rop <= 16 ? gx[rop] : std::uint32_t(XCB_GX_COPY);
}

std::uint32_t apply_gx(std::uint32_t f, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    if (f & 1) r |= s & d;
    if (f & 2) r |= s & ~d;
    if (f & 4) r |= ~s & d;
    if (f & 8) r |= ~s & ~d;
    return r & 0xFFFFFF;
}

xcb_drawable_t drawable_of(const Dc& dc) {
    return dc.hwnd ? dc.hwnd : x11::screen()->root;
}

// Draws one filled box on a DC in its raster mode.
void fill_box(Dc& dc, int x, int y, int w, int h, COLORREF colour) {
    if (w <= 0 || h <= 0) return;
    Table& t = table();
    if (dc.memory) {
        Object* b = t.find(dc.bitmap, Object::kBitmap);
        if (!b) return;
        Bitmap& bm = b->bitmap;
        std::uint32_t f = gx_function(dc.rop), c = rgb_of(colour);
        for (int yy = std::max(0, y); yy < std::min(bm.h, y + h); ++yy)
            for (int xx = std::max(0, x); xx < std::min(bm.w, x + w); ++xx)
                bm.set(xx, yy, f == XCB_GX_COPY ? c : apply_gx(f, c, bm.get(xx, yy)));
        return;
    }
    xcb_connection_t* c = x11::conn();
    xcb_gcontext_t gc = xcb_generate_id(c);
    std::uint32_t values[] = {gx_function(dc.rop), x11::pixel_of_colorref(colour),
                              XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    xcb_create_gc(c, gc, drawable_of(dc),
                  XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES,
                  values);
    xcb_rectangle_t r{std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h)};
    xcb_poly_fill_rectangle(c, drawable_of(dc), gc, 1, &r);
    xcb_free_gc(c, gc);
}

// Pixels of a window (or the screen) as 0x00RRGGBB rows, clipped to the drawable; false when
// the server cannot give them (the window is not mapped).
bool read_pixels(xcb_drawable_t d, int x, int y, int w, int h, std::vector<std::uint32_t>& out, int& cx,
                 int& cy, int& cw, int& ch) {
    xcb_connection_t* c = x11::conn();
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, d), nullptr);
    if (!g) return false;
    cx = std::max(0, x);
    cy = std::max(0, y);
    cw = std::min<int>(g->width, x + w) - cx;
    ch = std::min<int>(g->height, y + h) - cy;
    std::free(g);
    out.clear();
    if (cw <= 0 || ch <= 0) return true;
    auto* img =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, std::int16_t(cx), std::int16_t(cy),
                                          std::uint16_t(cw), std::uint16_t(ch), ~0u),
                            nullptr);
    if (!img) return false;
    const BYTE* p = xcb_get_image_data(img);
    int len = xcb_get_image_data_length(img);
    int stride = len / ch;
    int bytes = stride >= cw * 4 ? 4 : 3;
    out.resize(std::size_t(cw) * std::size_t(ch));
    for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx) {
            const BYTE* q = p + std::size_t(yy) * std::size_t(stride) + std::size_t(xx) * std::size_t(bytes);
            out[std::size_t(yy) * std::size_t(cw) + std::size_t(xx)] = x11::rgb_of_pixel(
                std::uint32_t(q[0]) | (std::uint32_t(q[1]) << 8) | (std::uint32_t(q[2]) << 16));
        }
    std::free(img);
    return true;
}

bool selected_anywhere(std::uintptr_t h) {
    for (auto& [k, o] : table().objects)
        if (o.kind == Object::kDc && (o.dc.bitmap == h || o.dc.pen == h || o.dc.brush == h)) return true;
    return false;
}

HDC new_window_dc(HWND hwnd) {
    if (!x11::conn()) return 0;
    if (hwnd == windows::GetDesktopWindow()) hwnd = 0;
    if (hwnd && !windows::IsWindow(hwnd)) return 0;
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object o(Object::kDc);
    o.dc.hwnd = hwnd;
    o.dc.pen = t.stock[BLACK_PEN];
    o.dc.brush = t.stock[WHITE_BRUSH];
    return t.add(std::move(o));
}

} // namespace

HDC GetDC(HWND hwnd) {
    return new_window_dc(hwnd);
}
HDC GetWindowDC(HWND hwnd) {
    return new_window_dc(hwnd);
}

int ReleaseDC(HWND, HDC dc) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* o = t.find(dc, Object::kDc);
    if (!o || o->dc.memory) return 0;
    t.objects.erase(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object o(Object::kDc);
    o.dc.memory = true;
    o.dc.pen = t.stock[BLACK_PEN];
    o.dc.brush = t.stock[WHITE_BRUSH];
    o.dc.bitmap = t.stock_bitmap;
    return t.add(std::move(o));
}

BOOL DeleteDC(HDC dc) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* o = t.find(dc, Object::kDc);
    if (!o) return false;
    t.objects.erase(dc);
    return true;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    if (width <= 0 || height <= 0) return 0;
    Object o(Object::kBitmap);
    Bitmap& b = o.bitmap;
    b.w = width;
    b.h = height;
    b.bpp = 32;
    if (Object* d = t.find(dc, Object::kDc); d && d->dc.memory) {
        if (Object* sel = t.find(d->dc.bitmap, Object::kBitmap)) {
            b.bpp = sel->bitmap.bpp;
            b.palette = sel->bitmap.palette;
        }
    }
    b.stride = stride_of(width, b.bpp);
    b.bits.assign(std::size_t(b.stride) * std::size_t(height), 0);
    return t.add(std::move(o));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return 0;
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object o(Object::kBitmap);
    Bitmap& b = o.bitmap;
    b.w = h.biWidth;
    b.h = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    b.top_down = h.biHeight < 0;
    b.bpp = bpp;
    b.dib_section = true;
    b.stride = stride_of(b.w, bpp);
    if (bpp <= 8) {
        std::size_t n = h.biClrUsed ? std::min<std::size_t>(h.biClrUsed, 1u << bpp) : (1u << bpp);
        b.palette.assign(info->bmiColors, info->bmiColors + n);
    }
    b.bits.assign(std::size_t(b.stride) * std::size_t(b.h), 0);
    HBITMAP hb = t.add(std::move(o));
    if (bits) *bits = t.find(hb, Object::kBitmap)->bitmap.bits.data();
    return hb;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object o(Object::kPen);
    o.pen = {style, std::max(1, width), colour};
    return t.add(std::move(o));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object o(Object::kBrush);
    o.brush = {false, colour};
    return t.add(std::move(o));
}

HGDIOBJ GetStockObject(int index) {
    return index >= 0 && index < 9 ? table().stock[index] : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dc, Object::kDc);
    auto it = t.objects.find(object);
    if (!d || it == t.objects.end()) return 0;
    HGDIOBJ old = 0;
    switch (it->second.kind) {
    case Object::kBitmap:
        if (!d->dc.memory) return 0;
        old = d->dc.bitmap;
        d->dc.bitmap = object;
        break;
    case Object::kPen:
        old = d->dc.pen;
        d->dc.pen = object;
        break;
    case Object::kBrush:
        old = d->dc.brush;
        d->dc.brush = object;
        break;
    default:
        return 0;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    auto it = t.objects.find(object);
    if (it == t.objects.end() || it->second.kind == Object::kDc || it->second.kind == Object::kIcon)
        return false;
    if (it->second.stock) return true;
    if (selected_anywhere(object)) return false;
    t.objects.erase(it);
    return true;
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* o = t.find(object, Object::kBitmap);
    if (!o || !out || size < int(sizeof(BITMAP))) return 0;
    Bitmap& b = o->bitmap;
    BITMAP bm{0, b.w, b.h, b.stride, 1, WORD(b.bpp), b.dib_section ? b.bits.data() : nullptr};
    std::memcpy(out, &bm, sizeof bm);
    return int(sizeof bm);
}

int SetROP2(HDC dc, int mode) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dc, Object::kDc);
    if (!d || mode < 1 || mode > 16) return 0;
    int old = d->dc.rop;
    d->dc.rop = mode;
    return old;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dc, Object::kDc);
    if (!d) return false;
    Dc& c = d->dc;
    Object* pen = t.find(c.pen, Object::kPen);
    Object* brush = t.find(c.brush, Object::kBrush);
    int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return true;
    if (brush && !brush->brush.null) fill_box(c, left + 1, top + 1, w - 2, h - 2, brush->brush.colour);
    if (!pen || pen->pen.style == PS_NULL) return true;
    if (c.memory) {
        // A one-pixel outline per pen width step, each pixel drawn once.
        int pw = pen->pen.width;
        int in = std::min({pw, (w + 1) / 2, (h + 1) / 2});
        fill_box(c, left, top, w, in, pen->pen.colour);
        fill_box(c, left, bottom - in, w, in, pen->pen.colour);
        fill_box(c, left, top + in, in, h - 2 * in, pen->pen.colour);
        fill_box(c, right - in, top + in, in, h - 2 * in, pen->pen.colour);
        return true;
    }
    xcb_connection_t* x = x11::conn();
    xcb_gcontext_t gc = xcb_generate_id(x);
    std::uint32_t values[] = {gx_function(c.rop), x11::pixel_of_colorref(pen->pen.colour),
                              std::uint32_t(pen->pen.width), XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    xcb_create_gc(x, gc, drawable_of(c),
                  XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH | XCB_GC_SUBWINDOW_MODE |
                      XCB_GC_GRAPHICS_EXPOSURES,
                  values);
    xcb_rectangle_t r{std::int16_t(left), std::int16_t(top), std::uint16_t(w - 1), std::uint16_t(h - 1)};
    xcb_poly_rectangle(x, drawable_of(c), gc, 1, &r);
    xcb_free_gc(x, gc);
    xcb_flush(x);
    return true;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dc, Object::kDc);
    Object* b = t.find(brush, Object::kBrush);
    if (!d || !b || !rect) return 0;
    if (b->brush.null) return 1;
    int rop = d->dc.rop;
    d->dc.rop = R2_COPYPEN; // FillRect ignores the raster mode
    fill_box(d->dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
             b->brush.colour);
    d->dc.rop = rop;
    if (!d->dc.memory) xcb_flush(x11::conn());
    return 1;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dst, Object::kDc);
    Object* s = t.find(src, Object::kDc);
    if (!d || !s || rop != SRCCOPY || !d->dc.memory) return false;
    Object* db = t.find(d->dc.bitmap, Object::kBitmap);
    if (!db) return false;
    Bitmap& out = db->bitmap;
    if (s->dc.memory) {
        Object* sb = t.find(s->dc.bitmap, Object::kBitmap);
        if (!sb) return false;
        Bitmap& in = sb->bitmap;
        for (int yy = 0; yy < height; ++yy)
            for (int xx = 0; xx < width; ++xx) {
                int px = sx + xx, py = sy + yy;
                if (px >= 0 && py >= 0 && px < in.w && py < in.h) out.set(x + xx, y + yy, in.get(px, py));
            }
        return true;
    }
    if (!x11::conn()) return false;
    std::vector<std::uint32_t> pixels;
    int cx, cy, cw, ch;
    if (!read_pixels(drawable_of(s->dc), sx, sy, width, height, pixels, cx, cy, cw, ch)) return false;
    for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx)
            out.set(x + (cx - sx) + xx, y + (cy - sy) + yy,
                    pixels[std::size_t(yy) * std::size_t(cw) + std::size_t(xx)]);
    return true;
}

BOOL GdiFlush() {
    if (x11::conn()) xcb_flush(x11::conn());
    return true;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT) {
    // The window functions first: they take their own lock, which is never taken inside ours.
    windows::RECT r;
    if (!x11::conn() || !windows::GetWindowRect(hwnd, &r)) return false;
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dc, Object::kDc);
    if (!d || !d->dc.memory) return false;
    Object* db = t.find(d->dc.bitmap, Object::kBitmap);
    if (!db) return false;
    std::vector<std::uint32_t> pixels;
    int cx, cy, cw, ch;
    if (!read_pixels(hwnd, 0, 0, r.right - r.left, r.bottom - r.top, pixels, cx, cy, cw, ch)) return false;
    for (int yy = 0; yy < ch; ++yy)
        for (int xx = 0; xx < cw; ++xx)
            db->bitmap.set(cx + xx, cy + yy, pixels[std::size_t(yy) * std::size_t(cw) + std::size_t(xx)]);
    return true;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* o = t.find(bitmap, Object::kBitmap);
    if (!o || !info || usage != DIB_RGB_COLORS) return 0;
    Bitmap& b = o->bitmap;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        if (h.biBitCount == 0) {
            h = {40, b.w, b.h, 1, WORD(b.bpp), BI_RGB, 0, 0, 0, 0, 0};
        }
        h.biSizeImage = DWORD(stride_of(b.w, h.biBitCount)) * DWORD(b.h);
        return b.h;
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
    // The rows are written through a scratch DIB of the asked format.
    Bitmap out;
    out.w = b.w;
    out.h = b.h;
    out.bpp = bpp;
    out.top_down = h.biHeight < 0;
    out.stride = stride_of(b.w, bpp);
    if (bpp <= 8) {
        if (b.bpp == bpp) {
            out.palette = b.palette;
        } else {
            std::size_t n = 1u << bpp;
            for (std::size_t i = 0; i < n; ++i) {
                BYTE v = BYTE(i * 255 / (n - 1));
                out.palette.push_back({v, v, v, 0});
            }
        }
        std::memcpy(info->bmiColors, out.palette.data(), out.palette.size() * sizeof(RGBQUAD));
    }
    out.bits.assign(std::size_t(out.stride) * std::size_t(out.h), 0);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
            out.set(x, y, b.get(x, y));
    UINT end = std::min<UINT>(UINT(b.h), start + lines);
    if (start >= end) return 0;
    // Scan line n of a bottom-up DIB is row h - 1 - n of the image; the buffer is in DIB order.
    std::memcpy(bits, out.bits.data() + std::size_t(start) * std::size_t(out.stride),
                std::size_t(end - start) * std::size_t(out.stride));
    h.biSizeImage = DWORD(out.stride) * DWORD(b.h);
    return int(end - start);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    Object* d = t.find(dc, Object::kDc);
    Object* ic = t.find(icon, Object::kIcon);
    if (!d || !ic || !d->dc.memory || !(flags & DI_NORMAL)) return false;
    Object* db = t.find(d->dc.bitmap, Object::kBitmap);
    if (!db) return false;
    Icon& i = ic->icon;
    Bitmap& out = db->bitmap;
    if (width <= 0) width = i.w;
    if (height <= 0) height = i.h;
    for (int yy = 0; yy < height; ++yy)
        for (int xx = 0; xx < width; ++xx) {
            std::uint32_t p =
                i.argb[std::size_t(yy * i.h / height) * std::size_t(i.w) + std::size_t(xx * i.w / width)];
            unsigned a = p >> 24;
            int px = x + xx, py = y + yy;
            if (px < 0 || py < 0 || px >= out.w || py >= out.h || a == 0) continue;
            std::uint32_t under = out.get(px, py), mixed = 0;
            for (int sh = 0; sh < 24; sh += 8) {
                unsigned s = (p >> sh) & 255, u = (under >> sh) & 255;
                mixed |= ((s * a + u * (255 - a) + 127) / 255) << sh;
            }
            out.set(px, py, mixed);
        }
    return true;
}

BOOL DestroyIcon(HICON icon) {
    Table& t = table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    if (!t.find(icon, Object::kIcon)) return false;
    t.objects.erase(icon);
    return true;
}

BOOL EnumDisplaySettingsA(const char*, DWORD mode, DEVMODEA* out) {
    xcb_screen_t* s = x11::screen();
    if (!s || !out || mode != ENUM_CURRENT_SETTINGS) return false;
    DWORD bpp = s->root_depth;
    for (auto it = xcb_setup_pixmap_formats_iterator(xcb_get_setup(x11::conn())); it.rem;
         xcb_format_next(&it))
        if (it.data->depth == s->root_depth) bpp = it.data->bits_per_pixel;
    *out = {bpp, s->width_in_pixels, s->height_in_pixels};
    return true;
}

} // namespace gdi

namespace x11 {

std::uintptr_t make_icon(int w, int h, std::vector<std::uint32_t> argb) {
    if (w <= 0 || h <= 0 || argb.size() < std::size_t(w) * std::size_t(h)) return 0;
    auto& t = gdi::table();
    std::lock_guard<std::recursive_mutex> l(t.m);
    gdi::Object o(gdi::Object::kIcon);
    o.icon = {w, h, std::move(argb)};
    return t.add(std::move(o));
}

void destroy_icon(std::uintptr_t icon) {
    gdi::DestroyIcon(icon);
}

} // namespace x11
