/*
 * Reads the pattern tree from the database one level at a time and collects the hints in one
 * shared node. The database has to be opened before the queries can find records. A caller loads a
 * level by its parent number, asks for each record whether it has children, and on expanding a
 * branch turns the item's ID back into the number that loads the next level.
 */
#include "regexjson/regex_tree.h"

#include "platform/codepage.h"

std::unique_ptr<DataNode> g_regex_tree_node;
odbc::Database g_regex_database;

void DataNode::add_attribute(const Text& name, const Text& value) {
    std::lock_guard lock(mutex_);
    attributes_[name] = value;
}

// Returns a copy made under the lock, so the caller's text is unaffected by a level being loaded
// meanwhile. A missing name and an empty hint look the same; the tree page then shows the item's
// own text.
Text DataNode::attribute(const Text& name) const {
    std::lock_guard lock(mutex_);
    auto it = attributes_.find(name);
    return it == attributes_.end() ? Text() : it->second;
}

std::size_t DataNode::attribute_count() const {
    std::lock_guard lock(mutex_);
    return attributes_.size();
}

DataNode& regex_tree_hints() {
    // Without this lock two threads arriving first could each create a node, and hints stored in
    // the replaced one would be lost.
    static std::mutex made;
    std::lock_guard lock(made);
    if (!g_regex_tree_node) g_regex_tree_node = std::make_unique<DataNode>();
    return *g_regex_tree_node;
}

bool regex_open_pattern_database(const Text& path) {
    return g_regex_database.open(path);
}

// The tree's three queries take the number or ID as a parameter: a 编号 read from the file
// never becomes SQL text.
std::vector<RegexTreeRecord> regex_tree_load_level(const Text& number) {
    static const Text q = "select * from [树型框]  where 上级编号=?"_gbk;
    static const Text f_item = "项目"_gbk, f_number = "编号"_gbk, f_hint = "说明文本"_gbk,
                      f_icon = "图标索引"_gbk;
    std::vector<RegexTreeRecord> out;
    odbc::RecordSet rs = g_regex_database.query(q, {number});
    DataNode& hints = regex_tree_hints();
    for (rs.move_first(); !rs.eof(); rs.move_next()) {
        RegexTreeRecord r;
        r.item = rs.read_text(f_item);
        r.id = int(rs.read_number("ID"));
        r.number = rs.read_text(f_number);
        r.hint = rs.read_text(f_hint);
        // The key is the item text, not the ID: records with equal text in different branches
        // share one hint, that of the record loaded last.
        hints.add_attribute(r.item, r.hint);
        r.icon = int(rs.read_number(f_icon));
        out.push_back(std::move(r));
    }
    rs.close();
    return out;
}

bool regex_tree_has_children(const Text& number) {
    static const Text q = "select * from [树型框] where 上级编号=?"_gbk, f_parent = "上级编号"_gbk;
    odbc::RecordSet rs = g_regex_database.query(q, {number});
    rs.move_first();
    // A child record holds `number` in this column, so reading it back from the first record is
    // enough to show that one exists.
    Text parent = rs.read_text(f_parent);
    rs.close();
    return !parent.empty();
}

// Tree items carry the ID as their data, whereas levels are looked up by number; this leads from
// one to the other.
Text regex_tree_number_of(int id) {
    static const Text q = "select * from [树型框]  where ID=?"_gbk;
    odbc::RecordSet rs = g_regex_database.query(q, {std::int64_t(id)});
    rs.move_first();
    Text number = rs.read_text("编号"_gbk);
    rs.close();
    return number;
}
