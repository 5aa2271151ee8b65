// Tab controls and menus.
//
// A tab control's children are placed in the tab control's own coordinates, the tab strip
// included (a control at y = 21 sits just under the strip), as the templates were laid out.
#include "ui/units.h"
#include "ui/x11_private.h"

#include <QCursor>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTabBar>

namespace ui {
namespace {

constexpr int kStripH = 20;

class TabBox : public QWidget {
  public:
    explicit TabBox(QWidget* parent) : QWidget(parent) {
        frame_ = new QFrame(this);
        frame_->setFrameShape(QFrame::StyledPanel);
        bar = new QTabBar(this);
        bar->setDrawBase(false);
        bar->setExpanding(false);
        // As Windows draws them: the current tab stands 2 px higher than the others and opens
        // into its page (the page's colour, over the frame's top line); the others sit on it.
        bar->setStyleSheet(
            "QTabBar::tab { height: 16px; padding: 0px 5px; margin-top: 2px; margin-right: 1px;"
            " border: 1px solid #a0a0a0; border-bottom: none; background: #e3e3e3; }"
            "QTabBar::tab:selected { margin-top: 0px; height: 19px; background: palette(window); }");
    }
    QTabBar* bar;
    std::vector<QWidget*> pages;

    QWidget* add_page(const QString& caption) {
        auto* p = new QWidget(this);
        p->setGeometry(rect());
        pages.push_back(p);
        bar->addTab(caption);
        bar->raise();
        show_current();
        return p;
    }
    void show_current() {
        for (int i = 0; i < int(pages.size()); ++i)
            pages[i]->setVisible(i == bar->currentIndex());
        bar->raise();
    }

  protected:
    void resizeEvent(QResizeEvent* ev) override {
        QWidget::resizeEvent(ev);
        bar->setGeometry(0, 0, width(), kStripH);
        frame_->setGeometry(0, kStripH - 1, width(), height() - kStripH + 1);
        for (QWidget* p : pages)
            p->setGeometry(0, 0, width(), height());
        bar->raise();
    }

  private:
    QFrame* frame_;
};

class TabElement : public Element {
  public:
    explicit TabElement(QWidget* parent) {
        t_ = new TabBox(parent);
        widget = t_;
    }
    void apply_props(const QJsonObject& p) override {
        for (const QJsonValue& v : p.value("pages").toArray())
            t_->add_page(v.toString());
        if (p.contains("current")) t_->bar->setCurrentIndex(p.value("current").toInt());
        t_->show_current();
        Element::apply_props(p);
        // As on Windows, page_changed tells of the user's change (a click on the strip, or
        // click(i)); the program's set_current only turns the page.
        QObject::connect(t_->bar, &QTabBar::currentChanged, [this](int i) {
            t_->show_current();
            if (!quiet_) fire("page_changed", i);
        });
        // The current page is already the clicked one when the handler reads it.
        QObject::connect(t_->bar, &QTabBar::tabBarClicked, [this](int i) {
            if (i < 0) return;
            if (i != t_->bar->currentIndex()) fire("page_changing", i);
            t_->bar->setCurrentIndex(i);
            fire("clicked", i);
        });
    }
    QWidget* container(int page) override {
        if (page < 0 || page >= int(t_->pages.size())) return t_;
        return t_->pages[page];
    }
    Text text() const override { return current() < 0 ? Text() : item(current()); }
    int count() const override { return t_->bar->count(); }
    int current() const override { return t_->bar->currentIndex(); }
    void set_current(int i) override {
        if (i < 0 || i >= count()) return;
        Quiet q(quiet_);
        t_->bar->setCurrentIndex(i);
    }
    Text item(int i) const override { return gb(t_->bar->tabText(i)); }
    void set_item(int i, const Text& t) override { t_->bar->setTabText(i, qs(t)); }
    void insert_item(int, const Text& t, std::int64_t) override {
        Quiet q(quiet_);
        t_->add_page(qs(t));
    }
    void click(int i) override {
        if (i < 0 || i >= count()) return;
        if (i != t_->bar->currentIndex()) fire("page_changing", i);
        t_->bar->setCurrentIndex(i);
        fire("clicked", i);
    }

  private:
    TabBox* t_;
    bool quiet_ = false; // the program turns the page
};

// A menu: top-level (on the menu bar, or hidden from it and used as a popup) or a submenu.
class MenuElement : public Element {
  public:
    MenuElement(Element* parent) {
        if (parent->type == "menu") {
            auto* pm = static_cast<MenuElement*>(parent);
            menu_ = pm->menu_->addMenu(QString());
        } else {
            QMenuBar* bar = window_menu_bar(parent->window->window);
            menu_ = bar->addMenu(QString());
        }
    }
    bool alive() const override { return menu_ != nullptr; }
    void apply_props(const QJsonObject& p) override {
        menu_->setTitle(p.value("text").toString());
        menu_->menuAction()->setVisible(p.value("visible").toBool(true));
        if (p.contains("enabled")) menu_->setEnabled(p.value("enabled").toBool(true));
    }
    QMenu* menu() const { return menu_; }
    Text text() const override { return gb(menu_->title()); }
    void set_text(const Text& t) override { menu_->setTitle(qs(t)); }
    bool visible() const override { return menu_->menuAction()->isVisible(); }
    void set_visible(bool v) override { menu_->menuAction()->setVisible(v); }
    bool enabled() const override { return menu_->isEnabled(); }
    void set_enabled(bool v) override { menu_->setEnabled(v); }
    int count() const override { return int(menu_->actions().size()); }
    QRect geometry() const override { return QRect(); }
    void move(int, int, int, int) override {}
    void popup(int x, int y) override {
        QPoint at = (x < 0 || y < 0) ? QCursor::pos() : QPoint(x, y);
        menu_->popup(at);
    }

  private:
    QPointer<QMenu> menu_;
};

// A menu item or a separator line.
class MenuItemElement : public Element {
  public:
    MenuItemElement(Element* parent, bool separator) {
        QMenu* m = parent->type == "menu" ? static_cast<MenuElement*>(parent)->menu() : nullptr;
        if (!m) return;
        a_ = separator ? m->addSeparator() : m->addAction(QString());
        if (!separator) QObject::connect(a_, &QAction::triggered, [this] { fire("clicked"); });
    }
    bool alive() const override { return a_ != nullptr; }
    void apply_props(const QJsonObject& p) override {
        if (!a_) return;
        if (!a_->isSeparator()) a_->setText(p.value("text").toString());
        if (p.contains("checked")) {
            a_->setCheckable(true);
            a_->setChecked(p.value("checked").toBool());
        }
        if (p.contains("enabled")) a_->setEnabled(p.value("enabled").toBool(true));
        if (p.contains("visible")) a_->setVisible(p.value("visible").toBool(true));
        if (p.contains("shortcut")) a_->setShortcut(QKeySequence(p.value("shortcut").toString()));
    }
    Text text() const override { return gb(a_->text()); }
    void set_text(const Text& t) override { a_->setText(qs(t)); }
    bool visible() const override { return a_->isVisible(); }
    void set_visible(bool v) override { a_->setVisible(v); }
    bool enabled() const override { return a_->isEnabled(); }
    void set_enabled(bool v) override { a_->setEnabled(v); }
    bool checked() const override { return a_->isChecked(); }
    void set_checked(bool c) override {
        a_->setCheckable(true);
        a_->setChecked(c);
    }
    QRect geometry() const override { return QRect(); }
    void move(int, int, int, int) override {}
    void set_picture(const ByteSet& pic) override { a_->setIcon(QIcon(picture_pixmap(pic))); }
    void click(int) override {
        if (a_->isEnabled()) a_->trigger();
    }

  private:
    QPointer<QAction> a_;
};

} // namespace

void register_tab_and_menu_units() {
    register_unit_type("tab", [](const ElementSpec& s, Element* p) {
        return std::make_unique<TabElement>(p->container(s.page()));
    });
    register_unit_type("menu",
                       [](const ElementSpec&, Element* p) { return std::make_unique<MenuElement>(p); });
    register_unit_type("menu_item", [](const ElementSpec&, Element* p) {
        return std::make_unique<MenuItemElement>(p, false);
    });
    register_unit_type("separator", [](const ElementSpec&, Element* p) {
        return std::make_unique<MenuItemElement>(p, true);
    });
}

} // namespace ui
