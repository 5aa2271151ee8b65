// The multi-line edit box (an `edit` unit with `multiline`) over TextView: the text is kept as
// the GBK bytes it was given, so it comes back exactly ("\r\n" kept) and selection offsets are
// its byte offsets.
#include "ui/text_view.h"
#include "ui/units.h"

#include <QScrollBar>

namespace ui {
namespace {

class MultiEditElement : public Element {
  public:
    MultiEditElement(const ElementSpec& spec, QWidget* parent) {
        QJsonObject p = spec.props();
        v_ = new TextView(parent);
        v_->set_wrap(p.value("wrap").toBool(true));
        int sb = p.value("scrollbars").toInt(2); // 0 none, 1 horizontal, 2 vertical, 3 both
        v_->setHorizontalScrollBarPolicy((sb & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        v_->setVerticalScrollBarPolicy((sb & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        v_->changed = [this] { fire("changed"); };
        widget = v_;
    }
    void apply_props(const QJsonObject& p) override {
        if (p.contains("read_only")) set_read_only(p.value("read_only").toBool());
        Element::apply_props(p);
    }
    Text text() const override { return v_->text(); }
    void set_text(const Text& t) override { v_->set_text(t); }
    void take_text(Text&& t) override { v_->set_text(std::move(t)); }
    void add_text(const Text& t) override { v_->append(t); }
    void set_read_only(bool ro) override { v_->set_read_only(ro); }
    int sel_start() const override { return int(v_->sel_start()); }
    int sel_length() const override { return int(v_->sel_end() - v_->sel_start()); }
    void set_selection(int start, int length) override {
        std::size_t s = std::size_t(std::max(0, start));
        v_->set_selection(s, length < 0 ? v_->text().size() : s + std::size_t(length));
    }
    Text selected_text() const override {
        return v_->text().substr(v_->sel_start(), v_->sel_end() - v_->sel_start());
    }
    void replace_selection(const Text& t) override { v_->replace(v_->sel_start(), v_->sel_end(), t); }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "read_only") return v_->read_only();
        if (p == "text_length") return std::int64_t(v_->text().size());
        if (p == "line_count") return std::int64_t(v_->line_count());
        return Element::get_int(p);
    }
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "scroll_to_end")
            v_->scroll_to_end();
        else
            Element::set_int(p, v);
    }

  private:
    TextView* v_;
};

} // namespace

std::unique_ptr<Element> make_multiline_edit(const ElementSpec& spec, QWidget* parent) {
    return std::make_unique<MultiEditElement>(spec, parent);
}

} // namespace ui
