// The drop target: files dropped on the control it is registered on fire its "files_dropped".
#include "ui/units.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace ui {
namespace {

class DropFilter : public QObject {
  public:
    DropFilter(Element* target, QObject* parent) : QObject(parent), target_(target) {}

  protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(ev);
            if (!d->mimeData()->hasUrls()) return false;
            d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(ev);
            if (!d->mimeData()->hasUrls()) return false;
            Event e;
            e.name = "files_dropped";
            for (const QUrl& u : d->mimeData()->urls())
                if (u.isLocalFile()) e.files.push_back(gb(u.toLocalFile()));
            d->acceptProposedAction();
            if (!e.files.empty()) {
                e.arg1 = std::int64_t(e.files.size());
                target_->fire(e);
            }
            return true;
        }
        default:
            return false;
        }
    }

  private:
    Element* target_;
};

class DropTargetElement : public InvisibleElement {
  public:
    void register_drop_target(Element* target) override {
        if (!target || !target->widget) return;
        QWidget* w = target->widget;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) w = area->viewport();
        w->setAcceptDrops(true);
        target->widget->setAcceptDrops(true);
        w->installEventFilter(new DropFilter(this, w));
    }
};

} // namespace

void register_drop_unit() {
    register_unit_type("drop_target",
                       [](const ElementSpec&, Element*) { return std::make_unique<DropTargetElement>(); });
}

} // namespace ui
