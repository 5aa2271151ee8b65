// Picture box, animation box, drawing board, toolbar and the common file dialog unit.
#include "ui/units.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QToolButton>

namespace ui {
namespace {

// ---- picture box ----
class PictureElement : public Element {
  public:
    explicit PictureElement(QWidget* parent) {
        l_ = new QLabel(parent);
        widget = l_;
    }
    void apply_props(const QJsonObject& p) override {
        mode_ = p.value("mode").toInt(0); // 0 top-left, 1 stretched, 2 centred
        l_->setAlignment(mode_ == 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        l_->setScaledContents(mode_ == 1);
        if (p.contains("picture")) set_picture(picture_prop(p.value("picture")));
        Element::apply_props(p);
    }
    void set_picture(const ByteSet& b) override {
        pic_ = b;
        l_->setPixmap(picture_pixmap(b));
    }
    void click(int) override { fire("clicked"); }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "picture_width") return l_->pixmap().width();
        if (p == "picture_height") return l_->pixmap().height();
        if (p == "picture_size") return std::int64_t(pic_.size());
        return Element::get_int(p);
    }

  protected:
    void events_bound() override {
        Element::events_bound();
        if (bound("clicked")) watch_clicks();
    }

  private:
    void watch_clicks();
    QLabel* l_;
    ByteSet pic_;
    int mode_ = 0;
};

class ClickFilter : public QObject {
  public:
    ClickFilter(Element* e, QObject* parent) : QObject(parent), e_(e) {}

  protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() == QEvent::MouseButtonRelease) e_->fire("clicked");
        return false;
    }

  private:
    Element* e_;
};

void PictureElement::watch_clicks() {
    l_->installEventFilter(new ClickFilter(this, l_));
}

// ---- animation box (GIF) ----
class AnimationElement : public Element {
  public:
    explicit AnimationElement(QWidget* parent) {
        l_ = new QLabel(parent);
        widget = l_;
    }
    void apply_props(const QJsonObject& p) override {
        if (p.contains("picture")) set_picture(picture_prop(p.value("picture")));
        Element::apply_props(p);
    }
    void set_picture(const ByteSet& b) override {
        if (movie_) movie_->deleteLater();
        bytes_ = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
        auto* buf = new QBuffer(&bytes_, l_);
        movie_ = new QMovie(buf, QByteArray(), l_);
        l_->setMovie(movie_);
        movie_->start();
    }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "frame_count") return movie_ ? movie_->frameCount() : 0;
        if (p == "playing") return movie_ && movie_->state() == QMovie::Running;
        return Element::get_int(p);
    }
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "playing" && movie_)
            movie_->setPaused(v == 0);
        else
            Element::set_int(p, v);
    }

  private:
    QLabel* l_;
    QByteArray bytes_;
    QPointer<QMovie> movie_;
};

// ---- drawing board: a canvas with a background picture; measures texts in its font ----
class Board : public QWidget {
  public:
    using QWidget::QWidget;
    QPixmap background;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!background.isNull()) p.drawPixmap(0, 0, background);
    }
};

class BoardElement : public Element {
  public:
    explicit BoardElement(QWidget* parent) {
        b_ = new Board(parent);
        widget = b_;
    }
    void set_picture(const ByteSet& b) override {
        b_->background = picture_pixmap(b);
        b_->update();
    }
    void clear() override {
        b_->background = QPixmap();
        b_->update();
    }
    // Takes what the board shows now as its background picture.
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "snapshot")
            b_->background = b_->grab();
        else
            Element::set_int(p, v);
    }

  private:
    Board* b_;
};

// ---- toolbar: buttons with captions and pictures; "button_clicked" passes the index ----
class ToolbarElement : public Element {
  public:
    explicit ToolbarElement(QWidget* parent) {
        w_ = new QWidget(parent);
        layout_ = new QHBoxLayout(w_);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(1);
        layout_->addStretch(1);
        widget = w_;
    }
    void apply_props(const QJsonObject& p) override {
        for (const QJsonValue& v : p.value("buttons").toArray()) {
            QJsonObject o = v.toObject();
            int i = add_item(gb(o.value("text").toString()), 0);
            if (o.contains("picture")) set_button_picture(i, picture_prop(o.value("picture")));
            if (o.contains("tooltip")) buttons_[i]->setToolTip(o.value("tooltip").toString());
        }
        Element::apply_props(p);
    }
    int count() const override { return int(buttons_.size()); }
    Text item(int i) const override { return ok(i) ? gb(buttons_[i]->text()) : Text(); }
    void set_item(int i, const Text& t) override {
        if (ok(i)) buttons_[i]->setText(qs(t));
    }
    void insert_item(int at, const Text& t, std::int64_t) override {
        auto* b = new QToolButton(w_);
        b->setText(qs(t));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        at = std::clamp(at < 0 ? count() : at, 0, count());
        layout_->insertWidget(at, b);
        buttons_.insert(buttons_.begin() + at, b);
        QObject::connect(b, &QToolButton::clicked, [this, b] {
            for (int i = 0; i < count(); ++i)
                if (buttons_[i] == b) fire("button_clicked", i);
        });
    }
    void remove_item(int i) override {
        if (!ok(i)) return;
        delete buttons_[i];
        buttons_.erase(buttons_.begin() + i);
    }
    void set_button_picture(int i, const ByteSet& pic) {
        if (ok(i)) buttons_[i]->setIcon(QIcon(picture_pixmap(pic)));
    }
    void click(int i) override {
        if (ok(i)) buttons_[i]->click();
    }
    // Pictures of the buttons in order.
    void set_image_list(const std::vector<ByteSet>& images) override {
        for (int i = 0; i < int(images.size()); ++i)
            set_button_picture(i, images[i]);
    }
    // "button_x.N": left edge of button N in the toolbar, for popups under a button.
    std::int64_t get_int(std::string_view p) const override {
        if (p.rfind("button_x.", 0) == 0) {
            int i = std::atoi(std::string(p.substr(9)).c_str());
            return ok(i) ? buttons_[i]->x() : 0;
        }
        return Element::get_int(p);
    }

  private:
    bool ok(int i) const { return i >= 0 && i < int(buttons_.size()); }
    QWidget* w_;
    QHBoxLayout* layout_;
    std::vector<QToolButton*> buttons_;
};

// ---- common file dialog: set its props, click() shows it, text() is the chosen file ----
class FileDialogElement : public InvisibleElement {
  public:
    void apply_props(const QJsonObject& p) override {
        save_ = p.value("type").toInt(0) == 1;
        filter_ = gb(p.value("filter").toString());
        title_ = gb(p.value("title").toString());
        dir_ = gb(p.value("initial_dir").toString());
    }
    void click(int) override {
        Text chosen = save_ ? save_file_dialog(title_, filter_, dir_.empty() ? file_ : dir_ + "/" + file_)
                            : open_file_dialog(title_, filter_, dir_);
        confirmed_ = !chosen.empty();
        if (confirmed_) file_ = chosen;
    }
    Text text() const override { return file_; }
    void set_text(const Text& t) override { file_ = t; }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "type") return save_;
        if (p == "confirmed") return confirmed_;
        return 0;
    }
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "type") save_ = v == 1;
    }
    Text get_text(std::string_view p) const override {
        if (p == "file" || p == "text") return file_;
        if (p == "filter") return filter_;
        if (p == "title") return title_;
        if (p == "initial_dir") return dir_;
        return {};
    }
    void set_prop_text(std::string_view p, const Text& v) override {
        if (p == "file" || p == "text")
            file_ = v;
        else if (p == "filter")
            filter_ = v;
        else if (p == "title")
            title_ = v;
        else if (p == "initial_dir")
            dir_ = v;
    }

  private:
    bool save_ = false, confirmed_ = false;
    Text filter_, title_, dir_, file_;
};

QWidget* area(Element* p, const ElementSpec& s) {
    return p->container(s.page());
}

} // namespace

void register_media_units() {
    register_unit_type("picture", [](const ElementSpec& s, Element* p) {
        return std::make_unique<PictureElement>(area(p, s));
    });
    register_unit_type("animation", [](const ElementSpec& s, Element* p) {
        return std::make_unique<AnimationElement>(area(p, s));
    });
    register_unit_type(
        "board", [](const ElementSpec& s, Element* p) { return std::make_unique<BoardElement>(area(p, s)); });
    register_unit_type("toolbar", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ToolbarElement>(area(p, s));
    });
    register_unit_type("file_dialog",
                       [](const ElementSpec&, Element*) { return std::make_unique<FileDialogElement>(); });
}

} // namespace ui
