// Tree item pictures (the template's image list, one item's picture changed later, the selected
// picture drawn) and the mouse pointer of a control.
#include "ui/element.h"
#include "ui/runtime.h"
#include "test_pictures.h"
#include "ui_test_env.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const char* kWindow = R"({
  "window": {"x": 0, "y": 0, "w": 300, "h": 300},
  "elements": [
    {"type": "tree", "name": "树型框1", "x": 0, "y": 0, "w": 200, "h": 100,
     "props": {"images": ["res:pi_red", "res:pi_green", "res:pi_blue"]}},
    {"type": "picture", "name": "图片框1", "x": 0, "y": 110, "w": 32, "h": 32, "props": {"cursor": 2}},
    {"type": "edit", "name": "编辑框1", "x": 40, "y": 110, "w": 100, "h": 60,
     "props": {"multiline": true, "cursor": "res:pi_pointer"}}
  ]
})";

using ui_test::png_bytes;

void put16(ByteSet& b, int v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(ByteSet& b, std::uint32_t v) {
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

// A 16 x 16 32-bit Windows cursor file, all black, hot spot (3, 5).
ByteSet cur_bytes() {
    const int n = 16;
    ByteSet body;
    put32(body, 40);
    put32(body, n);
    put32(body, n * 2); // XOR and AND bitmaps
    put16(body, 1);
    put16(body, 32);
    for (int i = 0; i < 6; ++i)
        put32(body, 0);
    for (int i = 0; i < n * n; ++i)
        put32(body, 0xFF000000);
    for (int i = 0; i < n; ++i)
        put32(body, 0); // AND mask rows, 32-bit aligned
    ByteSet b;
    put16(b, 0);
    put16(b, 2);
    put16(b, 1);
    b.push_back(n);
    b.push_back(n);
    b.push_back(0);
    b.push_back(0);
    put16(b, 3);
    put16(b, 5);
    put32(b, std::uint32_t(body.size()));
    put32(b, 22);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::string_view view(const ByteSet& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

std::string base64(const ByteSet& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toBase64().toStdString();
}

// Which of the three test pictures the tree shows: 'r', 'g', 'b', or '-' for none.
char shown_picture(ui::Unit tree) {
    QImage img = tree.element()->widget->grab().toImage();
    int counts[3] = {0, 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            // A selected icon may be tinted with the highlight colour: the main channel decides.
            int ch[3] = {c.red(), c.green(), c.blue()};
            for (int k = 0; k < 3; ++k)
                if (ch[k] > 150 && ch[(k + 1) % 3] < 110 && ch[(k + 2) % 3] < 110) ++counts[k];
        }
    const char names[] = "rgb";
    for (int k = 0; k < 3; ++k)
        if (counts[k] >= 100) return names[k];
    return '-';
}

class PointerImageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static const ByteSet red = png_bytes(16, 16, QColor(255, 0, 0));
        static const ByteSet green = png_bytes(16, 16, QColor(0, 255, 0));
        static const ByteSet blue = png_bytes(16, 16, QColor(0, 0, 255));
        static const ByteSet pointer = cur_bytes();
        ui::register_picture("pi_red", view(red));
        ui::register_picture("pi_green", view(green));
        ui::register_picture("pi_blue", view(blue));
        ui::register_picture("pi_pointer", view(pointer));
        ui::register_fragment("pi", kWindow);
    }
    void SetUp() override { w_ = ui::load_window("pi"); }
    void TearDown() override {
        w_.close();
        ui::process_pending_messages();
    }
    ui::Unit w_;
};

TEST_F(PointerImageTest, TreeItemPicturesChangeAfterLoad) {
    ui::Unit t = ui::ctl("pi", "树型框1");
    t.load_tree({{"目录", 0, 0, -1, 0}, {"项", 1, 1, 1, 7}});
    ui::process_pending_messages();
    EXPECT_EQ(t.tree_image(0), 0);
    EXPECT_EQ(t.tree_selected_image(0), 0) << "-1 means the same picture when selected";
    EXPECT_EQ(t.get_int("image_count"), 3);
    EXPECT_EQ(shown_picture(t), 'r') << "the template's image list is in place";

    struct Case {
        int image, selected;
        int want_image, want_selected;
    } cases[] = {{2, 2, 2, 2}, {1, -1, 1, 1}, {1, 2, 1, 2}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        t.set_tree_image(0, c.image, c.selected);
        EXPECT_EQ(t.tree_image(0), c.want_image);
        EXPECT_EQ(t.tree_selected_image(0), c.want_selected);
    }
    t.set_tree_image(99, 2);
    EXPECT_EQ(t.tree_image(99), -1) << "no such item: nothing changes";
    EXPECT_EQ(t.tree_image(1), 1) << "other items keep theirs";

    // What is drawn: the image, the selected image while the item is current.
    t.set_tree_image(0, 1, 2);
    ui::process_pending_messages();
    EXPECT_EQ(shown_picture(t), 'g');
    t.remove_tree_item(1);
    t.set_tree_current(0);
    ui::process_pending_messages();
    EXPECT_EQ(shown_picture(t), 'b');
    t.set_tree_image(0, 5, 5);
    ui::process_pending_messages();
    EXPECT_EQ(shown_picture(t), '-') << "a number past the list shows no picture";

    // A new list applies to the items already there.
    t.set_image_list({png_bytes(16, 16, QColor(0, 0, 255))});
    t.set_tree_image(0, 0);
    ui::process_pending_messages();
    EXPECT_EQ(shown_picture(t), 'b');
}

TEST_F(PointerImageTest, PointerFromShapeCursorFileAndPicture) {
    ui::Unit pic = ui::ctl("pi", "图片框1");
    ui::Unit edit = ui::ctl("pi", "编辑框1");
    EXPECT_EQ(pic.get_int("cursor"), int(Qt::CrossCursor)) << "template shape number";
    EXPECT_EQ(edit.get_int("cursor"), int(Qt::BitmapCursor)) << "template .cur picture";
    EXPECT_EQ(ui::ctl("pi", "树型框1").get_int("cursor"), -1) << "no pointer of its own";

    QWidget* w = pic.element()->widget;
    pic.set_prop_text("cursor", "base64:" + base64(cur_bytes()));
    EXPECT_EQ(pic.get_int("cursor"), int(Qt::BitmapCursor));
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(3, 5)) << "hot spot from the .cur header";
    EXPECT_EQ(pic.get_int("cursor_hot_x"), 3);
    EXPECT_EQ(pic.get_int("cursor_hot_y"), 5);
    EXPECT_EQ(w->cursor().pixmap().size(), QSize(16, 16));

    pic.set_prop_text("cursor", "res:pi_green");
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(8, 8)) << "a plain picture points with its middle";

    pic.set_prop_text("cursor", "res:no_such_picture");
    pic.set_prop_text("cursor", "base64:AAAA");
    EXPECT_EQ(w->cursor().hotSpot(), QPoint(8, 8)) << "undecodable bytes change nothing";

    pic.set_int("cursor", int(Qt::PointingHandCursor));
    EXPECT_EQ(pic.get_int("cursor"), int(Qt::PointingHandCursor));
    pic.set_int("cursor", 999);
    EXPECT_EQ(pic.get_int("cursor"), int(Qt::PointingHandCursor)) << "unknown shape ignored";
    pic.set_int("cursor", -1);
    EXPECT_EQ(pic.get_int("cursor"), -1);

    // A scroll area's viewport shows the pointer (edit boxes set their own there otherwise).
    QWidget* area = edit.element()->widget;
    auto* vp = area->findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_NE(vp, nullptr);
    EXPECT_EQ(vp->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(vp->cursor().hotSpot(), QPoint(3, 5));
}

} // namespace
