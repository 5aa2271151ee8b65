// GDI: the not-XOR frame on the desktop, screen and window reads, memory bitmaps.
#include "platform/x11/gdi.h"
#include "platform/x11/shellapi.h"
#include "platform/x11/x11_fixture.h"

#include <cstring>

using namespace gdi;
using x11_test::TestWindow;
using x11_test::WindowSpec;

namespace {

// The screen's pixels of a rectangle, as 32-bit rows top-down.
std::vector<std::uint32_t> screen_pixels(const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    // The negative height makes the rows run from the top down, so the first pixel copied is the
    // upper left one of the rectangle.
    bi.bmiHeader = {40, w, -h, 1, 32, 0, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_TRUE(BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY));
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
    // The memory behind bits belongs to the bitmap, so it has to be copied out before the bitmap
    // is deleted.
    std::memcpy(out.data(), bits, out.size() * 4);
    // The bitmap must leave the DC first, as one that is still selected cannot be deleted.
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    // The top byte carries no colour, so it is cleared to let whole vectors be compared by colour
    // alone.
    for (std::uint32_t& p : out)
        p &= 0xFFFFFF;
    return out;
}

} // namespace

TEST(Gdi, NotXorFrameDrawnTwiceLeavesTheScreenAsItWas) {
    SKIP_WITHOUT_X11();
    // A window with two colours under the frame's edges.
    TestWindow back(WindowSpec{"SpyXorTest", "xor", 100, 100, 300, 200});
    // Covers the upper left 150 by 100 of the window, so the frame's top and left edges cross two
    // different backgrounds.
    TestWindow patch(WindowSpec{"", "", 0, 0, 150, 100, back.id});
    windows::RECT wr;
    ASSERT_TRUE(windows::GetWindowRect(back.id, &wr));
    // The pen is 4 wide and reaches beyond the rectangle, so a margin of 10 takes in all that the
    // frame can touch.
    RECT around{wr.left - 10, wr.top - 10, wr.right + 10, wr.bottom + 10};
    int w = around.right - around.left;
    auto at = [w](const std::vector<std::uint32_t>& px, int x, int y) {
        return px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    };

    HDC dc = GetWindowDC(windows::GetDesktopWindow());
    ASSERT_NE(dc, 0u);
    // SetROP2 returns the mode that was set before, which for a new DC is the plain copy mode.
    EXPECT_EQ(SetROP2(dc, R2_NOTXORPEN), R2_COPYPEN);
    // A colour value has red in its lowest byte, so 0xFF is red, while the pixels read back have
    // red on top: the same red is 0xFF0000 there.
    HPEN pen = CreatePen(PS_SOLID, 4, 0xFF);
    HGDIOBJ old = SelectObject(dc, pen);
    // Other tests draw on the same screen: a sequence they disturbed is run again.
    std::vector<std::uint32_t> before, once, twice;
    for (int attempt = 0; attempt < 5; ++attempt) {
        before = screen_pixels(around);
        ASSERT_TRUE(Rectangle(dc, wr.left, wr.top, wr.right, wr.bottom));
        once = screen_pixels(around);
        ASSERT_TRUE(Rectangle(dc, wr.left, wr.top, wr.right, wr.bottom));
        twice = screen_pixels(around);
        // The second reading must also match, so that the loop does not stop on a screen that is
        // just being changed. After five disturbed attempts the last readings go to the checks
        // below.
        if (twice == before && screen_pixels(around) == before) break;
    }
    // Not-XOR undoes itself: drawing with the same pen again gives back each pixel, whatever its
    // colour was.
    EXPECT_EQ(twice, before);
    EXPECT_NE(once, before);
    int cy = (around.bottom - around.top) / 2;
    EXPECT_EQ(at(once, w / 2, cy), at(before, w / 2, cy))
        << "inside, a white brush under not-XOR changes nothing";
    // With a window 300 wide, w is 320, so this is 270 into the window's top edge, to the right of
    // the patch and on the white background.
    EXPECT_EQ(at(once, w - 40, 10), 0xFF0000u)
        << "on the edge white becomes the pen's colour: ~(red ^ white)";
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(ReleaseDC(0, dc), 1);
}

TEST(Gdi, PrintWindowAndWindowDcGiveTheWindowsPixels) {
    SKIP_WITHOUT_X11();
    WindowSpec spec{"SpyPrintTest", "print", 500, 400, 64, 48};
    spec.background = 0x3366CC;
    TestWindow w(spec);
    HDC wdc = GetWindowDC(w.id);
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bm = CreateCompatibleBitmap(wdc, 64, 48);
    HGDIOBJ old = SelectObject(mem, bm);
    ASSERT_TRUE(PrintWindow(w.id, mem, 0));
    BITMAPINFO bi{};
    // Without a buffer, this call only fills in the header and reports the number of rows. The
    // filled header then describes the format for the real read below.
    ASSERT_EQ(GetDIBits(mem, bm, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 48);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 64u * 4 * 48);
    std::vector<std::uint32_t> px(64 * 48);
    ASSERT_EQ(GetDIBits(mem, bm, 0, 48, px.data(), &bi, DIB_RGB_COLORS), 48);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x3366CCu);
    EXPECT_EQ(px[64 * 48 - 1] & 0xFFFFFF, 0x3366CCu);

    windows::ShowWindow(w.id, windows::SW_HIDE);
    // The X server unmaps the window in its own time, so the check has to wait until that has
    // happened.
    w.wait_until_viewable(false);
    EXPECT_FALSE(PrintWindow(w.id, mem, 0)) << "an unmapped window has no pixels";
    EXPECT_FALSE(DeleteObject(bm)) << "still selected";
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteDC(mem);
    ReleaseDC(w.id, wdc);
}

TEST(Gdi, MemoryBitmapsFillConvertAndKeepTheirFormat) {
    HDC mem = CreateCompatibleDC(0);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP bm{};
    ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1) << "compatible with a fresh memory DC: monochrome";
    DeleteObject(mono);

    BITMAPINFO bi{};
    bi.bmiHeader = {40, 3, 2, 1, 24, 0, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, 0u);
    HGDIOBJ old = SelectObject(mem, dib);
    HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    // The right and bottom edges are not part of the rectangle, so this covers columns 1 and 2 of
    // row 0. In the bitmap's memory the colour is stored as blue, green, red, hence 33 22 11.
    RECT r{1, 0, 3, 1}; // the top row, last two pixels
    EXPECT_EQ(FillRect(mem, &r, brush), 1);
    const auto* b = static_cast<const std::uint8_t*>(bits);
    // Bottom-up rows of 12 bytes: the top row is the second.
    EXPECT_EQ(std::vector<std::uint8_t>(b + 12, b + 24),
              (std::vector<std::uint8_t>{0, 0, 0, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(b, b + 12), std::vector<std::uint8_t>(12, 0));

    // An 8-bit format can have 256 colours of four bytes each, so up to 1024 bytes are needed
    // behind the header.
    BITMAPINFO to8[1 + 64]{}; // room for the colour table
    to8[0].bmiHeader = {40, 3, 2, 1, 8, 0, 0, 0, 0, 0, 0};
    // Three pixels of one byte are padded to 4, and two such rows make 8. The bottom row comes
    // first, the one that FillRect left black.
    std::uint8_t rows[8]{};
    EXPECT_EQ(GetDIBits(mem, dib, 0, 2, rows, to8, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[0], rows[1]) << "black pixels share an entry";

    EXPECT_EQ(CreateDIBSection(mem, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), 0u);
    BITMAPINFO bad{};
    // The header is the same as the valid one above except for the depth, as 7 bits per pixel is
    // no bitmap format.
    bad.bmiHeader = {40, 3, 2, 1, 7, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CreateDIBSection(mem, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), 0u);
    // The old bitmap goes back into the DC before the section is deleted, since deletion fails
    // while it is selected.
    SelectObject(mem, old);
    DeleteObject(brush);
    DeleteObject(dib);
    EXPECT_TRUE(DeleteDC(mem));
    // The handle is no longer valid after the first deletion, so a second one must report failure.
    EXPECT_FALSE(DeleteDC(mem));
}

TEST(Gdi, ShellGivesTheProgramIconForAnExistingFileOnly) {
    // On Linux /proc/self/exe is the running test program itself, so the check needs no particular
    // program to be installed.
    shellapi::SHFILEINFOA info;
    EXPECT_NE(shellapi::SHGetFileInfoA("/proc/self/exe", shellapi::FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                       shellapi::SHGFI_ICON | shellapi::SHGFI_SMALLICON),
              0u);
    EXPECT_NE(info.hIcon, 0u);
    // The icon handle is handed to the caller, who has to destroy it.
    EXPECT_TRUE(DestroyIcon(info.hIcon));
    EXPECT_EQ(shellapi::SHGetFileInfoA("/no/such/program", shellapi::FILE_ATTRIBUTE_NORMAL, &info,
                                       sizeof info, shellapi::SHGFI_ICON | shellapi::SHGFI_SMALLICON),
              0u);
}
