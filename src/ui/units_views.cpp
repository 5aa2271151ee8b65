// Item views: the tree box and the report-view list over lazy models (a million tree items or
// 100,000 rows load at once; texts are converted only when a row is drawn), and the grid.
#include "ui/units.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTreeView>

#include <cstring>

namespace ui {
namespace {

// ---- tree box ----
struct Node {
    Text text;
    std::int64_t data = 0;
    int parent = -1;
    int row = 0; // position among its parent's children
    int image = -1, selected_image = -1;
    bool alive = true;
    std::vector<int> children;
};

class TreeModel : public QAbstractItemModel {
  public:
    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<QIcon> icons;
    int alive_count = 0; // items not removed

    bool valid(int id) const { return id >= 0 && id < int(nodes.size()) && nodes[id].alive; }
    const std::vector<int>& kids(int id) const { return id < 0 ? roots : nodes[id].children; }
    std::vector<int>& kids(int id) { return id < 0 ? roots : nodes[id].children; }
    QModelIndex index_of(int id) const {
        return valid(id) ? createIndex(nodes[id].row, 0, quintptr(id)) : QModelIndex();
    }
    int id_of(const QModelIndex& i) const { return i.isValid() ? int(i.internalId()) : -1; }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const auto& k = kids(id_of(parent));
        if (row < 0 || row >= int(k.size()) || column != 0) return {};
        return createIndex(row, 0, quintptr(k[row]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        int id = id_of(child);
        return id < 0 ? QModelIndex() : index_of(nodes[id].parent);
    }
    int rowCount(const QModelIndex& parent) const override { return int(kids(id_of(parent)).size()); }
    int columnCount(const QModelIndex&) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override { return !kids(id_of(parent)).empty(); }
    QVariant data(const QModelIndex& i, int role) const override {
        int id = id_of(i);
        if (!valid(id)) return {};
        const Node& n = nodes[id];
        if (role == Qt::DisplayRole) return qs(n.text);
        if (role == Qt::DecorationRole) return icon(n.image);
        return {};
    }
    QVariant icon(int image) const {
        return image >= 0 && image < int(icons.size()) ? QVariant(icons[image]) : QVariant();
    }
    // The picture of a selected item: its selected image, -1 meaning the same as its image.
    int selected_of(int id) const {
        if (!valid(id)) return -1;
        return nodes[id].selected_image >= 0 ? nodes[id].selected_image : nodes[id].image;
    }

    void load(const std::vector<TreeItem>& items) {
        beginResetModel();
        nodes.clear();
        roots.clear();
        nodes.reserve(items.size());
        std::vector<int> last; // last node seen at each depth
        for (const TreeItem& it : items) {
            int depth = std::max(0, std::min(it.depth, int(last.size())));
            int parent = depth == 0 ? -1 : last[depth - 1];
            int id = int(nodes.size());
            Node n;
            n.text = it.text;
            n.data = it.data;
            n.parent = parent;
            n.image = it.image;
            n.selected_image = it.selected_image;
            auto& k = kids(parent);
            n.row = int(k.size());
            k.push_back(id);
            nodes.push_back(std::move(n));
            last.resize(depth + 1);
            last[depth] = id;
        }
        alive_count = int(nodes.size());
        endResetModel();
    }

    int add(int parent, const Text& text, std::int64_t data, int image, int selected) {
        if (parent >= 0 && !valid(parent)) return -1;
        int id = int(nodes.size());
        int row = int(kids(parent).size());
        beginInsertRows(index_of(parent), row, row);
        Node n;
        n.text = text;
        n.data = data;
        n.parent = parent;
        n.row = row;
        n.image = image;
        n.selected_image = selected;
        nodes.push_back(std::move(n));
        kids(parent).push_back(id);
        ++alive_count;
        endInsertRows();
        return id;
    }

    void remove(int id) {
        if (!valid(id)) return;
        int parent = nodes[id].parent, row = nodes[id].row;
        beginRemoveRows(index_of(parent), row, row);
        auto& k = kids(parent);
        k.erase(k.begin() + row);
        for (int i = row; i < int(k.size()); ++i)
            nodes[k[i]].row = i;
        std::vector<int> stack{id};
        while (!stack.empty()) {
            int n = stack.back();
            stack.pop_back();
            nodes[n].alive = false;
            --alive_count;
            for (int c : nodes[n].children)
                stack.push_back(c);
            nodes[n].children.clear();
        }
        endRemoveRows();
    }

    void set_text(int id, const Text& t) {
        if (!valid(id)) return;
        nodes[id].text = t;
        QModelIndex i = index_of(id);
        emit dataChanged(i, i);
    }

    void set_image(int id, int image, int selected) {
        if (!valid(id)) return;
        nodes[id].image = image;
        nodes[id].selected_image = selected;
        QModelIndex i = index_of(id);
        emit dataChanged(i, i, {Qt::DecorationRole});
    }
};

// Draws a selected item with its selected image (the model's decoration is the plain image).
class TreeDelegate : public QStyledItemDelegate {
  public:
    TreeDelegate(TreeModel* m, QObject* parent) : QStyledItemDelegate(parent), m_(m) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        if (!(o->state & QStyle::State_Selected)) return;
        QVariant icon = m_->icon(m_->selected_of(m_->id_of(i)));
        if (icon.isValid()) {
            o->icon = icon.value<QIcon>();
            o->features |= QStyleOptionViewItem::HasDecoration;
        } else {
            o->icon = QIcon();
            o->features &= ~QStyleOptionViewItem::HasDecoration;
        }
    }

  private:
    TreeModel* m_;
};

class TreeElement : public Element {
  public:
    explicit TreeElement(QWidget* parent) {
        v_ = new QTreeView(parent);
        m_ = new TreeModel;
        m_->setParent(v_);
        v_->setHeaderHidden(true);
        v_->setUniformRowHeights(true);
        v_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v_->setModel(m_);
        v_->setItemDelegate(new TreeDelegate(m_, v_));
        widget = v_;
    }
    void apply_props(const QJsonObject& p) override {
        if (p.contains("images")) {
            std::vector<ByteSet> images;
            for (const QJsonValue& v : p.value("images").toArray())
                images.push_back(picture_prop(v));
            set_image_list(images);
        }
        Element::apply_props(p);
        QObject::connect(v_->selectionModel(), &QItemSelectionModel::currentChanged,
                         [this](const QModelIndex& i) { fire("selection_changed", m_->id_of(i)); });
        QObject::connect(v_, &QTreeView::expanded,
                         [this](const QModelIndex& i) { fire("item_expanding", m_->id_of(i)); });
        QObject::connect(v_, &QTreeView::collapsed,
                         [this](const QModelIndex& i) { fire("item_collapsing", m_->id_of(i)); });
        QObject::connect(v_, &QTreeView::doubleClicked,
                         [this](const QModelIndex& i) { fire("double_clicked", m_->id_of(i)); });
    }
    bool own_event(std::string_view ev) const override { return ev == "double_clicked"; }

    void load_tree(const std::vector<TreeItem>& items) override { m_->load(items); }
    void load_tree_block(const ByteSet& b) override {
        std::vector<TreeItem> items;
        std::size_t i = 0;
        auto int32 = [&](std::size_t at) {
            std::int32_t v;
            std::memcpy(&v, b.data() + at, 4);
            return v;
        };
        while (i < b.size()) {
            std::size_t z = i;
            while (z < b.size() && b[z] != 0)
                ++z;
            if (z + 1 + 20 > b.size()) break; // a truncated record ends the block
            TreeItem it;
            it.text.assign(reinterpret_cast<const char*>(b.data() + i), z - i);
            it.data = int32(z + 1 + 8);
            it.depth = int32(z + 1 + 16);
            items.push_back(std::move(it));
            i = z + 1 + 20;
        }
        m_->load(items);
    }
    int add_tree_item(int parent, const Text& t, std::int64_t d, int img, int sel) override {
        return m_->add(parent, t, d, img, sel);
    }
    void remove_tree_item(int id) override { m_->remove(id); }
    void clear() override { m_->load({}); }
    int count() const override { return m_->alive_count; }
    int tree_parent(int id) const override { return m_->valid(id) ? m_->nodes[id].parent : -1; }
    std::vector<int> tree_children(int id) const override {
        if (id >= 0 && !m_->valid(id)) return {};
        return m_->kids(id);
    }
    Text tree_text(int id) const override { return m_->valid(id) ? m_->nodes[id].text : Text(); }
    void set_tree_text(int id, const Text& t) override { m_->set_text(id, t); }
    std::int64_t tree_data(int id) const override { return m_->valid(id) ? m_->nodes[id].data : 0; }
    int tree_image(int id) const override { return m_->valid(id) ? m_->nodes[id].image : -1; }
    int tree_selected_image(int id) const override { return m_->selected_of(id); }
    void set_tree_image(int id, int image, int selected) override { m_->set_image(id, image, selected); }
    int tree_current() const override { return m_->id_of(v_->currentIndex()); }
    void set_tree_current(int id) override {
        QModelIndex i = m_->index_of(id);
        v_->setCurrentIndex(i);
        if (i.isValid()) v_->scrollTo(i);
    }
    void expand(int id, bool open) override { v_->setExpanded(m_->index_of(id), open); }
    Text text() const override { return tree_text(tree_current()); }
    void set_image_list(const std::vector<ByteSet>& images) override {
        m_->icons.clear();
        for (const ByteSet& b : images)
            m_->icons.emplace_back(picture_pixmap(b));
        v_->viewport()->update();
    }
    int current() const override { return tree_current(); }
    void set_current(int i) override { set_tree_current(i); }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "image_count") return std::int64_t(m_->icons.size());
        return Element::get_int(p);
    }

  private:
    QTreeView* v_;
    TreeModel* m_; // owned by the view
};

// ---- report-view list ----
class ReportModel : public QAbstractTableModel {
  public:
    struct Row {
        std::vector<Text> cells;
        std::int64_t data = 0;
    };
    std::vector<QString> titles;
    std::vector<Row> rows;

    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(titles.size()); }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        const Row& r = rows[i.row()];
        return i.column() < int(r.cells.size()) ? qs(r.cells[i.column()]) : QString();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s < int(titles.size())) return titles[s];
        return {};
    }
    void changed(int row, int col) {
        QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }
    void reset(std::vector<Row> r) {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    void insert_row(int at, Row r) {
        beginInsertRows({}, at, at);
        rows.insert(rows.begin() + at, std::move(r));
        endInsertRows();
    }
    void remove_row(int at) {
        beginRemoveRows({}, at, at);
        rows.erase(rows.begin() + at);
        endRemoveRows();
    }
    void insert_column(int at, const QString& t) {
        beginInsertColumns({}, at, at);
        titles.insert(titles.begin() + at, t);
        for (Row& r : rows)
            if (at <= int(r.cells.size())) r.cells.insert(r.cells.begin() + at, Text());
        endInsertColumns();
    }
    void remove_column(int at) {
        beginRemoveColumns({}, at, at);
        titles.erase(titles.begin() + at);
        for (Row& r : rows)
            if (at < int(r.cells.size())) r.cells.erase(r.cells.begin() + at);
        endRemoveColumns();
    }
};

class ReportElement : public Element {
  public:
    explicit ReportElement(QWidget* parent) {
        v_ = new QTableView(parent);
        m_ = new ReportModel;
        m_->setParent(v_);
        v_->setModel(m_);
        v_->setSelectionBehavior(QAbstractItemView::SelectRows);
        v_->setSelectionMode(QAbstractItemView::SingleSelection);
        v_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v_->verticalHeader()->hide();
        v_->verticalHeader()->setDefaultSectionSize(18);
        v_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v_->setShowGrid(false);
        v_->setWordWrap(false);
        v_->horizontalHeader()->setHighlightSections(false);
        widget = v_;
    }
    void apply_props(const QJsonObject& p) override {
        for (const QJsonValue& c : p.value("columns").toArray()) {
            QJsonObject o = c.toObject();
            insert_column(column_count(), gb(o.value("title").toString()), o.value("width").toInt(80));
        }
        if (p.value("grid_lines").toBool()) v_->setShowGrid(true);
        Element::apply_props(p);
        QObject::connect(v_->selectionModel(), &QItemSelectionModel::currentRowChanged,
                         [this](const QModelIndex& i) { fire("selection_changed", i.row()); });
        QObject::connect(v_, &QTableView::doubleClicked,
                         [this](const QModelIndex& i) { fire("double_clicked", i.row()); });
    }
    bool own_event(std::string_view ev) const override { return ev == "double_clicked"; }
    bool row_ok(int r) const { return r >= 0 && r < int(m_->rows.size()); }

    void insert_column(int at, const Text& title, int width) override {
        at = std::clamp(at < 0 ? column_count() : at, 0, column_count());
        m_->insert_column(at, qs(title));
        v_->setColumnWidth(at, width);
    }
    void remove_column(int at) override {
        if (at >= 0 && at < column_count()) m_->remove_column(at);
    }
    int column_count() const override { return int(m_->titles.size()); }
    void set_column_width(int c, int w) override { v_->setColumnWidth(c, w); }
    int column_width(int c) const override { return v_->columnWidth(c); }
    Text cell(int r, int c) const override {
        if (!row_ok(r) || c < 0 || c >= int(m_->rows[r].cells.size())) return {};
        return m_->rows[r].cells[c];
    }
    void set_cell(int r, int c, const Text& t) override {
        if (!row_ok(r) || c < 0) return;
        auto& cells = m_->rows[r].cells;
        if (c >= int(cells.size())) cells.resize(c + 1);
        cells[c] = t;
        m_->changed(r, c);
    }
    void set_rows(std::vector<std::vector<Text>> rows) override {
        std::vector<ReportModel::Row> r(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            r[i].cells = std::move(rows[i]);
        m_->reset(std::move(r));
    }
    int count() const override { return int(m_->rows.size()); }
    int current() const override {
        QModelIndex i = v_->currentIndex();
        return i.isValid() ? i.row() : -1;
    }
    void set_current(int r) override {
        if (!row_ok(r)) {
            v_->clearSelection();
            v_->setCurrentIndex(QModelIndex());
            return;
        }
        v_->selectRow(r);
        v_->scrollTo(m_->index(r, 0));
    }
    Text item(int r) const override { return cell(r, 0); }
    void set_item(int r, const Text& t) override { set_cell(r, 0, t); }
    Text text() const override { return item(current()); }
    void insert_item(int at, const Text& t, std::int64_t d) override {
        at = std::clamp(at < 0 ? count() : at, 0, count());
        ReportModel::Row r;
        r.cells = {t};
        r.data = d;
        m_->insert_row(at, std::move(r));
    }
    void remove_item(int r) override {
        if (row_ok(r)) m_->remove_row(r);
    }
    void clear() override { m_->reset({}); }
    std::int64_t item_data(int r) const override { return row_ok(r) ? m_->rows[r].data : 0; }
    void set_item_data(int r, std::int64_t d) override {
        if (row_ok(r)) m_->rows[r].data = d;
    }

  private:
    QTableView* v_;
    ReportModel* m_; // owned by the view
};

// ---- grid with merged cells and cell colours ----
class GridElement : public Element {
  public:
    explicit GridElement(QWidget* parent) {
        g_ = new QTableWidget(parent);
        g_->horizontalHeader()->hide();
        g_->verticalHeader()->hide();
        g_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g_->setWordWrap(true);
        widget = g_;
    }
    void apply_props(const QJsonObject& p) override {
        g_->setRowCount(p.value("rows").toInt(0));
        g_->setColumnCount(p.value("columns").toInt(0));
        if (p.value("headers").toBool()) {
            g_->horizontalHeader()->show();
            g_->verticalHeader()->show();
        }
        if (p.value("editable").toBool()) g_->setEditTriggers(QAbstractItemView::DoubleClicked);
        Element::apply_props(p);
        QObject::connect(g_, &QTableWidget::currentCellChanged,
                         [this](int r, int c) { fire("cell_changed", r, c); });
    }
    QTableWidgetItem* at(int r, int c) {
        if (r < 0 || c < 0 || r >= g_->rowCount() || c >= g_->columnCount()) return nullptr;
        QTableWidgetItem* it = g_->item(r, c);
        if (!it) {
            it = new QTableWidgetItem;
            g_->setItem(r, c, it);
        }
        return it;
    }
    void set_grid_size(int rows, int cols) override {
        g_->setRowCount(std::max(0, rows));
        g_->setColumnCount(std::max(0, cols));
    }
    void set_grid_cell(int r, int c, const Text& t) override {
        if (auto* it = at(r, c)) it->setText(qs(t, true));
    }
    Text grid_cell(int r, int c) const override {
        QTableWidgetItem* it = g_->item(r, c);
        return it ? gb(it->text(), true) : Text();
    }
    void merge_cells(int r, int c, int rs, int cs) override {
        if (r < 0 || c < 0 || r >= g_->rowCount() || c >= g_->columnCount()) return;
        rs = std::clamp(rs, 1, g_->rowCount() - r);
        cs = std::clamp(cs, 1, g_->columnCount() - c);
        if (rs == 1 && cs == 1 && g_->rowSpan(r, c) == 1 && g_->columnSpan(r, c) == 1) return;
        g_->setSpan(r, c, rs, cs);
    }
    void set_cell_colours(int r, int c, std::uint32_t fore, std::uint32_t back) override {
        if (auto* it = at(r, c)) {
            it->setForeground(colour_of(fore));
            it->setBackground(colour_of(back));
        }
    }
    int row_height(int r) const override { return g_->rowHeight(r); }
    void set_row_height(int r, int h) override { g_->setRowHeight(r, h); }
    int column_width(int c) const override { return g_->columnWidth(c); }
    void set_column_width(int c, int w) override { g_->setColumnWidth(c, w); }
    int column_count() const override { return g_->columnCount(); }
    int count() const override { return g_->rowCount(); }
    void clear() override { g_->clear(); }
    void remove_item(int r) override { g_->removeRow(r); }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "rows") return g_->rowCount();
        if (p == "columns") return g_->columnCount();
        if (p == "current_row") return g_->currentRow();
        if (p == "current_column") return g_->currentColumn();
        if (p == "row_span") return g_->rowSpan(g_->currentRow(), g_->currentColumn());
        return Element::get_int(p);
    }
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "rows")
            g_->setRowCount(int(v));
        else if (p == "columns")
            g_->setColumnCount(int(v));
        else if (p == "current_row")
            g_->setCurrentCell(int(v), std::max(0, g_->currentColumn()));
        else if (p == "current_column")
            g_->setCurrentCell(std::max(0, g_->currentRow()), int(v));
        else if (p == "redraw")
            g_->viewport()->update();
        else
            Element::set_int(p, v);
    }

  private:
    QTableWidget* g_;
};

QWidget* area(Element* p, const ElementSpec& s) {
    return p->container(s.page());
}

} // namespace

void register_view_units() {
    register_unit_type(
        "tree", [](const ElementSpec& s, Element* p) { return std::make_unique<TreeElement>(area(p, s)); });
    register_unit_type("report", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ReportElement>(area(p, s));
    });
    register_unit_type(
        "grid", [](const ElementSpec& s, Element* p) { return std::make_unique<GridElement>(area(p, s)); });
}

} // namespace ui
