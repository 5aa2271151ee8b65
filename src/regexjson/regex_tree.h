// The common-pattern tree's store: the records of table [树型框] in "date.mdb" (one tree level
// at a time) and the hint store, a node with named text attributes (item text -> hint).
#pragma once
#include "platform/odbc/odbc.h"
#include "platform/text.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// A node of the data-structures library used as a map from text to text. Thread-safe: the
// start-up thread and the UI thread both load levels.
class DataNode {
  public:
    // Sets the attribute `name` (an existing one is overwritten: the last one wins).
    void add_attribute(const Text& name, const Text& value);
    // "" when there is no such attribute.
    Text attribute(const Text& name) const;
    std::size_t attribute_count() const;

  private:
    mutable std::mutex mutex_;
    std::map<Text, Text> attributes_;
};

// The hint store; the shell's init_globals creates it at start. Code that runs earlier (tests)
// gets one made on first use through regex_tree_hints().
extern std::unique_ptr<DataNode> g_regex_tree_node;
DataNode& regex_tree_hints();

// The database control 外部数据库1 of the main window, as the page keeps it.
extern odbc::Database g_regex_database;
// Opens "date.mdb" (or any file of that shape) in g_regex_database; false when it cannot be
// opened, after which every query gives no record.
bool regex_open_pattern_database(const Text& path);

// One record of [树型框] as the tree shows it.
struct RegexTreeRecord {
    Text item;    // 项目
    int id = 0;   // ID
    Text number;  // 编号
    Text hint;    // 说明文本
    int icon = 0; // 图标索引
};

// The records whose 上级编号 is `number`, in the table's order; each one's hint is added to the
// hint store under its item text as it is read.
std::vector<RegexTreeRecord> regex_tree_load_level(const Text& number);
// True when at least one record has `number` as its 上级编号.
bool regex_tree_has_children(const Text& number);
// The 编号 of the record with this ID; "" when there is none.
Text regex_tree_number_of(int id);
