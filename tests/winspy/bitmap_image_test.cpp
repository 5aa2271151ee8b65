// BitmapImage: headers and colour tables byte for byte, captures from device contexts.
#include "winspy/bitmap_image.h"

#include "platform/x11/x11_fixture.h"

#include <cstring>

namespace {

std::uint32_t u32(const ByteSet& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

ByteSet slice(const ByteSet& b, std::size_t at, std::size_t n) {
    return ByteSet(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
}

} // namespace

TEST(BitmapImage, BlankImagesHaveTheirHeaderColourTableAndSizes) {
    struct Case {
        int w, h, bits;
        std::size_t dib_size, table_bytes, pixel_offset;
    } cases[] = {
        {3, 2, 24, 64, 0, 54}, // rows of 9 bytes rounded up to 12
        {1, 1, 8, 1068, 1024, 1078}, {1, 1, 1, 52, 8, 62},  {5, 3, 4, 40 + 64 + 12, 64, 118},
        {2, 2, 16, 48, 0, 54},       {2, 1, 32, 48, 0, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits);
        BitmapImage img;
        ASSERT_TRUE(img.create_blank(c.w, c.h, c.bits));
        EXPECT_EQ(img.dib.size(), c.dib_size);
        EXPECT_EQ(img.palette_bytes(), int(c.table_bytes));
        EXPECT_EQ(img.width(), c.w);
        EXPECT_EQ(img.height(), c.h);
        EXPECT_EQ(img.bit_count(), c.bits);
        EXPECT_EQ(img.pixel_address(), img.dib.data() + 40 + c.table_bytes);
        EXPECT_EQ(img.palette_address() != nullptr, c.bits < 16);

        ByteSet bmp = img.bmp_bytes();
        ASSERT_EQ(bmp.size(), 14 + c.dib_size);
        gdi::BITMAPINFOHEADER h{40, c.w, c.h, 1, gdi::WORD(c.bits), 0, 0, 0, 0, 0, 0};
        gdi::BITMAPFILEHEADER f{0x4D42, gdi::DWORD(14 + c.dib_size), 0, 0, gdi::DWORD(c.pixel_offset)};
        ByteSet head = BitmapImage::file_header_bytes(f);
        ByteSet info = BitmapImage::info_header_bytes(h);
        EXPECT_EQ(slice(bmp, 0, 14), head);
        EXPECT_EQ(slice(bmp, 14, 40), info);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(u32(bmp, 10), c.pixel_offset);
        const ByteSet* pal = c.bits == 1   ? &img.palette2
                             : c.bits == 4 ? &img.palette16
                             : c.bits == 8 ? &img.palette256
                                           : nullptr;
        if (pal) {
            EXPECT_EQ(slice(bmp, 54, c.table_bytes), *pal);
        }
        EXPECT_EQ(slice(bmp, c.pixel_offset, bmp.size() - c.pixel_offset),
                  ByteSet(bmp.size() - c.pixel_offset, 0));
    }
}

TEST(BitmapImage, InfoHeaderBytesAreLittleEndianInFieldOrder) {
    gdi::BITMAPINFOHEADER h{40, 0x01020304, -2, 1, 24, 0, 0x11223344, 7, 8, 9, 10};
    ByteSet b = BitmapImage::info_header_bytes(h);
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(slice(b, 0, 16), (ByteSet{40, 0, 0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0}));
    EXPECT_EQ(u32(b, 20), 0x11223344u);
    EXPECT_EQ(u32(b, 36), 10u);
    EXPECT_EQ(BitmapImage::file_header_bytes({0x4D42, 78, 0, 0, 54}),
              (ByteSet{'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}));
}

TEST(BitmapImage, PalettesAreTheWindowsDefaults) {
    BitmapImage img;
    EXPECT_TRUE(img.dib.empty());
    EXPECT_EQ(img.palette2, (ByteSet{0, 0, 0, 0, 255, 255, 255, 0}));
    ASSERT_EQ(img.palette16.size(), 64u);
    EXPECT_EQ(slice(img.palette16, 4, 4), (ByteSet{0, 0, 0x80, 0})) << "800000 is dark red";
    EXPECT_EQ(slice(img.palette16, 9 * 4, 4), (ByteSet{0, 0, 0xFF, 0}));
    EXPECT_EQ(slice(img.palette16, 15 * 4, 4), (ByteSet{0xFF, 0xFF, 0xFF, 0}));
    ASSERT_EQ(img.palette256.size(), 1024u);
    struct Entry {
        int k;
        ByteSet bgr0;
    } entries[] = {{0, {0, 0, 0, 0}},
                   {7, {0xC0, 0xC0, 0xC0, 0}},
                   {9, {0xF0, 0xCA, 0xA6, 0}},
                   {10, {0, 0x20, 0x40, 0}},
                   {245, {0xC0, 0xC0, 0xA0, 0}},
                   {246, {0xF0, 0xFB, 0xFF, 0}},
                   {248, {0x80, 0x80, 0x80, 0}},
                   {255, {0xFF, 0xFF, 0xFF, 0}}};
    for (const Entry& e : entries)
        EXPECT_EQ(slice(img.palette256, std::size_t(e.k) * 4, 4), e.bgr0) << "entry " << e.k;
}

TEST(BitmapImage, RowSizesAndRefusedShapes) {
    EXPECT_EQ(BitmapImage::row_size_for_bits(1), 4);
    EXPECT_EQ(BitmapImage::row_size_for_bits(32), 4);
    EXPECT_EQ(BitmapImage::row_size_for_bits(33), 8);
    EXPECT_EQ(BitmapImage::row_size_for_bits(0), 0);
    EXPECT_EQ(BitmapImage::palette_entries(ByteSet(16, 0)), -1);

    BitmapImage img;
    ASSERT_TRUE(img.create_blank(2, 2, 8));
    ByteSet before = img.dib;
    for (int bits : {0, 2, 7, 64})
        EXPECT_FALSE(img.create_blank(4, 4, bits)) << bits;
    EXPECT_FALSE(img.create_blank(-3, 2, 24));
    EXPECT_FALSE(img.create_blank(3, 0, 24));
    EXPECT_EQ(img.dib, before) << "a refused shape changes nothing";

    BitmapImage empty;
    EXPECT_EQ(empty.pixel_address(), nullptr);
    EXPECT_EQ(empty.palette_address(), nullptr);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.pixel_size(), 0);
}

TEST(BitmapImage, FromDcCopiesPixelsAndReusesADibOfTheSameShape) {
    gdi::HDC mem = gdi::CreateCompatibleDC(0);
    gdi::BITMAPINFO bi{};
    bi.bmiHeader = {40, 4, 4, 1, 32, 0, 0, 0, 0, 0, 0};
    gdi::HBITMAP bm = gdi::CreateDIBSection(mem, &bi, gdi::DIB_RGB_COLORS, nullptr, nullptr, 0);
    gdi::HGDIOBJ old = gdi::SelectObject(mem, bm);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(0xAA, 0xBB, 0xCC));
    gdi::RECT all{0, 0, 4, 4};
    gdi::FillRect(mem, &all, brush);

    BitmapImage img;
    ASSERT_TRUE(img.from_dc(mem, {1, 1, 3, 4}, 24));
    EXPECT_EQ(img.width(), 2);
    EXPECT_EQ(img.height(), 3);
    const std::uint8_t* p = img.pixel_address();
    EXPECT_EQ(ByteSet(p, p + 8), (ByteSet{0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0, 0}));
    std::uint8_t* first = img.info_address();
    ASSERT_TRUE(img.from_dc(mem, {0, 0, 2, 3}, 24));
    EXPECT_EQ(img.info_address(), first) << "same shape: the dib is reused";
    ASSERT_TRUE(img.from_dc(mem, {0, 0, 4, 4}, 24));
    EXPECT_EQ(img.width(), 4);
    ASSERT_TRUE(img.from_dc(mem, {0, 0, 4, 4}, 8));
    EXPECT_EQ(img.bit_count(), 8);
    EXPECT_EQ(img.pixel_address()[0], img.pixel_address()[15]) << "one colour, one entry";

    EXPECT_FALSE(img.from_dc(0, all, 24));
    EXPECT_FALSE(img.from_dc(mem, all, 12));
    EXPECT_FALSE(img.from_dc(mem, {3, 3, 1, 1}, 24)) << "an inverted rectangle";

    ByteSet file = img.from_hbitmap(bm);
    ASSERT_EQ(file.size(), 54u + 64);
    EXPECT_EQ(u32(file, 10), 54u);
    EXPECT_EQ(u32(file, 2), 54u + 64);
    EXPECT_EQ(slice(file, 54, 3), (ByteSet{0xCC, 0xBB, 0xAA}));

    gdi::HBITMAP copy = 0;
    EXPECT_EQ(img.copy_bitmap_rect(bm, &copy, 0, 0, 2, 2), 1);
    gdi::BITMAP cb{};
    ASSERT_TRUE(gdi::GetObjectA(copy, sizeof cb, &cb));
    EXPECT_EQ(cb.bmBitsPixel, 32);
    EXPECT_EQ(img.copy_bitmap_rect(0, &copy, 0, 0, 2, 2), 0);
    img.delete_object(copy);

    gdi::SelectObject(mem, old);
    gdi::DeleteObject(bm);
    gdi::DeleteObject(brush);
    gdi::DeleteDC(mem);
}

TEST(BitmapImage, CaptureWindowGivesTheClientAreaOrNothingWhenHidden) {
    SKIP_WITHOUT_X11();
    x11_test::WindowSpec spec{"SpyCaptureTest", "capture", 600, 500, 40, 30};
    spec.background = 0x00FF00;
    x11_test::TestWindow w(spec);
    BitmapImage img;
    gdi::HBITMAP bm = img.capture_window(w.id, 24);
    ASSERT_NE(bm, 0u);
    gdi::BITMAP b{};
    ASSERT_TRUE(gdi::GetObjectA(bm, sizeof b, &b));
    EXPECT_EQ(b.bmWidth, 40);
    EXPECT_EQ(b.bmHeight, 30);
    EXPECT_EQ(b.bmBitsPixel, 24);
    const auto* px = static_cast<const std::uint8_t*>(b.bmBits);
    EXPECT_EQ(ByteSet(px, px + 3), (ByteSet{0, 0xFF, 0}));
    img.delete_object(bm);

    gdi::HBITMAP screen = img.capture_window(0);
    ASSERT_NE(screen, 0u);
    gdi::GetObjectA(screen, sizeof b, &b);
    gdi::DEVMODEA mode{};
    gdi::EnumDisplaySettingsA(nullptr, gdi::ENUM_CURRENT_SETTINGS, &mode);
    EXPECT_EQ(b.bmWidth, gdi::LONG(mode.dmPelsWidth));
    img.delete_object(screen);

    windows::ShowWindow(w.id, windows::SW_HIDE);
    x11_test::wait_for([&] { return !windows::IsWindowVisible(w.id); });
    EXPECT_EQ(img.capture_window(w.id), 0u);
}
