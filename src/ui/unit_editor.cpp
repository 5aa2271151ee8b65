// The code editor box over QsciScintilla, driven by raw SCI_* messages. The document is UTF-8:
// text()/set_text() convert from and to GBK; raw messages see UTF-8 bytes.
#include "ui/units.h"

#include "platform/codepage.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>

namespace ui {
namespace {

class EditorElement : public Element {
  public:
    explicit EditorElement(QWidget* parent) {
        s_ = new QsciScintilla(parent);
        s_->setUtf8(true);
        set_default_font();
        s_->setMarginWidth(1, 0);
        widget = s_;
        QObject::connect(s_, &QsciScintillaBase::SCN_CHARADDED, [this](int ch) {
            if (!bound("char_added")) return;
            Event ev;
            ev.name = "char_added";
            ev.arg1 = ch;
            char32_t c = char32_t(ch);
            ev.text = gb(QString::fromUcs4(&c, 1));
            fire(ev);
        });
        QObject::connect(s_, &QsciScintillaBase::SCN_MARGINCLICK, [this](int pos, int mods, int margin) {
            if (!bound("margin_clicked")) return;
            Event ev;
            ev.name = "margin_clicked";
            ev.arg1 = mods;
            ev.arg2 = pos;
            ev.arg3 = margin;
            fire(ev);
        });
        QObject::connect(s_, &QsciScintillaBase::SCN_UPDATEUI,
                         [this](int updated) { fire("updated_ui", updated); });
        QObject::connect(s_, &QsciScintilla::textChanged, [this] { fire("changed"); });
    }
    bool own_event(std::string_view ev) const override { return ev == "double_clicked"; }
    void apply_props(const QJsonObject& p) override {
        if (p.contains("read_only")) s_->setReadOnly(p.value("read_only").toBool());
        Element::apply_props(p);
        QObject::connect(s_, &QsciScintillaBase::SCN_DOUBLECLICK,
                         [this](int pos, int line, int) { fire("double_clicked", pos, line); });
    }
    Text text() const override { return gb(s_->text()); }
    void set_text(const Text& t) override { s_->setText(qs(t)); }
    // The container's modification notice makes the widget count the characters from the
    // start of the document up to the change (for accessibility), so appending log lines one by
    // one grew quadratic. The append goes through with the notices off; "changed" fires once.
    void add_text(const Text& t) override {
        const std::string u = codepage::gbk_to_utf8(t);
        const long mask = s_->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
        const bool ro = s_->isReadOnly(); // the program may append to a read-only editor
        if (ro) s_->setReadOnly(false);
        s_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
        s_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(u.size()), u.data());
        s_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
        if (ro) s_->setReadOnly(true);
        s_->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        if (!u.empty()) fire("changed");
    }
    void set_read_only(bool ro) override { s_->setReadOnly(ro); }
    Text selected_text() const override { return gb(s_->selectedText()); }
    void replace_selection(const Text& t) override { s_->replaceSelectedText(qs(t)); }
    void clear() override { s_->clear(); }
    std::intptr_t sci(unsigned msg, std::uintptr_t w, std::intptr_t l) const override {
        return std::intptr_t(s_->SendScintilla(msg, static_cast<unsigned long>(w), static_cast<long>(l)));
    }

  private:
    // Scintilla sizes its styles in points and reads the widget font's point size, which is -1
    // for the program's pixel-sized font (every style came out a pixel or two high). Give it the
    // program's font in points, then hand that style to every other one (line numbers included).
    void set_default_font() {
        QFont f = QApplication::font();
        const int px = f.pixelSize() > 0 ? f.pixelSize() : 12;
        const int dpi = s_->logicalDpiY() > 0 ? s_->logicalDpiY() : 96;
        f.setPointSizeF(px * 72.0 / dpi);
        s_->setFont(f);
        s_->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
    }
    QsciScintilla* s_;
};

} // namespace

void register_editor_unit() {
    register_unit_type("editor", [](const ElementSpec& s, Element* p) {
        return std::make_unique<EditorElement>(p->container(s.page()));
    });
}

} // namespace ui
