// The window unit: a top-level window whose template size is its outer frame, as the templates
// were laid out (client area = size less the frame, the title bar and a 20-pixel menu bar).
#include "ui/element.h"
#include "ui/hold.h"
#include "ui/x11_private.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

namespace ui {
namespace {

// Makes a template window out of a QMainWindow and keeps the two objects in step. WindowElement
// converts outer template sizes to Qt's inner sizes and back, while WindowWidget passes Qt's
// events back to it through e_. A close runs in a fixed order: "destroyed" is fired, the names are
// dropped through the WindowRec, then Qt deletes the widget, and for the main window that deletion
// ends the program.
constexpr int kFrameW = 8, kFrameH = 30, kMenuH = 20;

class WindowElement;

class WindowWidget : public QMainWindow {
  public:
    explicit WindowWidget(WindowElement* e) : e_(e) { setAttribute(Qt::WA_DeleteOnClose); }
    // Set by the first closeEvent before "destroyed" fires, so a handler that closes the window
    // again does not fire the event twice.
    bool closing = false;

  protected:
    void closeEvent(QCloseEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

  private:
    WindowElement* e_;
    bool shown_ = false;
    bool painted_ = false;
};

class WindowElement : public Element {
  public:
    WindowElement(const ElementSpec& spec, WindowRec* rec, bool is_main)
        : rect_(spec.rect()), rec_(rec), main_(is_main) {
        auto* w = new WindowWidget(this);
        central_ = new QWidget(w);
        w->setCentralWidget(central_);
        widget = w;
        // Holds rec and is_main by value, not the element. After a normal close this is the second
        // window_destroyed call for the record; a widget deleted without a close event gets its
        // first one here.
        QObject::connect(w, &QObject::destroyed, [rec, is_main] {
            window_destroyed(rec);
            if (is_main) QApplication::exit(0);
        });
    }

    WindowWidget* win() const { return static_cast<WindowWidget*>(widget.data()); }
    QWidget* container(int) override { return central_; }

    void apply_props(const QJsonObject& p) override {
        QString title = p.contains("title") ? p.value("title").toString() : p.value("text").toString();
        win()->setWindowTitle(title);
        if (p.contains("enabled")) set_enabled(p.value("enabled").toBool(true));
        // A 400 x 300 template without menu entries gives a 392 x 270 inner size.
        move(rect_.x(), rect_.y(), rect_.width(), rect_.height());
        if (!p.value("resizable").toBool(false)) {
            Qt::WindowFlags f = win()->windowFlags();
            if (!p.value("max_button").toBool(false)) f &= ~Qt::WindowMaximizeButtonHint;
            // Changing the flags hides a window in Qt, so this belongs before the first show.
            win()->setWindowFlags(f);
        }
        if (rec_->menu_bar) rec_->menu_bar->setNativeMenuBar(false);
    }

    Text text() const override { return gb(win()->windowTitle()); }
    void set_text(const Text& t) override { win()->setWindowTitle(qs(t)); }

    // Corrects for a menu bar that is not 20 pixels high, so the central area comes out as the
    // template meant. With a 25-pixel bar the result is -5: an outer height of 300 gives 300 - 30
    // + 5 = 275 inside, and 250 below the bar, which is 300 - 30 - 20.
    int menu_extra() const {
        if (!rec_->menu_bar || rec_->menu_bar->actions().isEmpty()) return 0;
        return kMenuH - rec_->menu_bar->sizeHint().height();
    }
    QRect geometry() const override {
        QRect f = win()->geometry();
        return QRect(win()->x(), win()->y(), f.width() + kFrameW, f.height() + kFrameH + menu_extra());
    }
    // Reverses the sums of geometry(). A negative width or height keeps the present one, and the
    // inner size is at least 1.
    void move(int x, int y, int w, int h) override {
        QRect g = geometry();
        if (w < 0) w = g.width();
        if (h < 0) h = g.height();
        win()->move(x, y);
        win()->resize(std::max(1, w - kFrameW), std::max(1, h - kFrameH - menu_extra()));
    }

    void set_visible(bool v) override {
        if (!v) {
            win()->hide();
            return;
        }
        // The window was hidden in place of being iconified: forget that, or a later plain hide
        // would still read as minimised.
        if (state_ == kMinimised && !x11_window_manager()) state_ = kNormal;
        win()->show();
    }

    // The first test covers a window that set_window_state hid because there was no window
    // manager; Qt does not count that one as minimised.
    int window_state() const override {
        if (state_ == kMinimised && !win()->isVisible()) return kMinimised;
        if (win()->isMinimized()) return kMinimised;
        if (win()->isMaximized()) return kMaximised;
        return kNormal;
    }

    void set_window_state(int s) override {
        WindowWidget* w = win();
        switch (s) {
        case kMinimised:
            state_ = kMinimised;
            // Without a window manager nothing would iconify the window: take it off the screen.
            if (x11_window_manager())
                w->showMinimized();
            else
                w->hide();
            break;
        case kMaximised:
            state_ = kMaximised;
            w->showMaximized();
            break;
        case kCentred:
            // With a work area of 1920 x 1040 at 0,0 and a 400 x 300 window the centres are
            // 959,519 and 199,149, so the window moves to 760,370.
            if (QScreen* sc = w->screen()) {
                QRect a = sc->availableGeometry();
                w->move(a.center() - w->rect().center());
            }
            [[fallthrough]];
        default:
            state_ = kNormal;
            w->showNormal();
            w->raise();
            w->activateWindow();
            break;
        }
    }

    void close() override {
        ProgramClose own; // not the user's close request: it passes while input is held
        if (widget && !win()->closing) win()->close();
    }
    void names_gone() { window_destroyed(rec_); }

    // A hidden window that is neither minimised nor maximised keeps its old state_, so the hide
    // used without a window manager still counts as minimised.
    void state_changed() {
        if (win()->isMinimized())
            state_ = kMinimised;
        else if (win()->isMaximized())
            state_ = kMaximised;
        else if (win()->isVisible())
            state_ = kNormal;
    }

    void first_shown() {
        // Waits for the event loop, so the handler runs after the show event is done; with win()
        // as context the call is dropped if the widget dies first.
        QTimer::singleShot(0, win(), [this] { fire("first_activated"); });
    }

    std::int64_t get_int(std::string_view p) const override {
        if (p == "state") return window_state();
        return Element::get_int(p);
    }
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "state")
            set_window_state(int(v));
        else
            Element::set_int(p, v);
    }

  private:
    QRect rect_;
    WindowRec* rec_;
    bool main_;
    QWidget* central_ = nullptr;
    int state_ = kNormal;
};

void WindowWidget::closeEvent(QCloseEvent* ev) {
    if (!closing) {
        closing = true;
        e_->fire("destroyed");
        // The names go now, not when Qt deletes the widget later: a load of the same window
        // right after this must build a new one rather than hand back this dying one.
        e_->names_gone();
    }
    ev->accept();
}

void WindowWidget::resizeEvent(QResizeEvent* ev) {
    QMainWindow::resizeEvent(ev);
    e_->fire("resized");
}

void WindowWidget::showEvent(QShowEvent* ev) {
    QMainWindow::showEvent(ev);
    if (!shown_) {
        shown_ = true;
        e_->first_shown();
    }
}

// The start-up benchmark measures process start to first paint: it sets this variable and the
// program ends as soon as its first window has painted.
void WindowWidget::paintEvent(QPaintEvent* ev) {
    QMainWindow::paintEvent(ev);
    if (painted_) return;
    painted_ = true;
    static const bool quit_after = std::getenv("TOOLBOX_QUIT_AFTER_FIRST_PAINT") != nullptr;
    // Posted, so that this paint event ends before the window closes.
    if (quit_after) QTimer::singleShot(0, this, [this] { close(); });
}

void WindowWidget::changeEvent(QEvent* ev) {
    QMainWindow::changeEvent(ev);
    if (ev->type() == QEvent::WindowStateChange) e_->state_changed();
}

} // namespace

bool is_template_window(const QWidget* w) {
    return dynamic_cast<const WindowWidget*>(w) != nullptr;
}

std::unique_ptr<Element> make_window_element(const ElementSpec& spec, WindowRec* rec, bool is_main) {
    return std::make_unique<WindowElement>(spec, rec, is_main);
}

// Creates the bar on the first call, so a window that never asks for a menu has none and
// menu_extra() stays 0.
QMenuBar* window_menu_bar(Element* window) {
    if (!window || !window->widget) return nullptr;
    auto* w = static_cast<QMainWindow*>(window->widget.data());
    if (!window->window->menu_bar) {
        window->window->menu_bar = w->menuBar();
        window->window->menu_bar->setNativeMenuBar(false);
    }
    return window->window->menu_bar;
}

} // namespace ui
