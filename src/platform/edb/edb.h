// The Easy Language database file (".edb") stand-in: numbered records of numbered fields, with
// a current record that the navigation commands move. SQLite is the store. Nothing here throws.
#pragma once
#include "platform/text.h"

#include <functional>
#include <memory>
#include <vector>

namespace edb {

class Database {
  public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file under `alias`; false when it is missing or not a
    // database of ours. The current record is the first one (0 when there is none).
    bool open(const Text& path, const Text& alias = {});
    // Creates a new, empty database file (an existing file is replaced).
    bool create(const Text& path);
    void close();
    bool is_open() const;
    const Text& alias() const { return alias_; }

    int record_count() const;
    int current() const { return current_; } // 1-based; 0 before the first / after the last
    bool go_to(int record);
    bool go_first();
    // Moves `n` records on; past the last record the position is the end (current() == 0).
    void skip(int n = 1);
    bool at_end() const { return current_ == 0; }

    // Fields of the current record, numbered from 1. Text stops at its first zero byte.
    ByteSet read_bytes(int field) const;
    Text read_text(int field) const;
    bool write(int field, const ByteSet& value);
    bool write(int field, const Text& value);
    // Appends a record with the given fields (field 1 first) and makes it current; its number, 0 on failure.
    int append(const std::vector<ByteSet>& fields);

    // From the current record on, the first record for which `cond` holds (evaluated with that
    // record current). Found: it stays current, true. Not found: the position is the end, false.
    bool find(const std::function<bool(const Database&)>& cond);

  private:
    struct Store;
    std::unique_ptr<Store> s_;
    Text alias_;
    int current_ = 0;
};

} // namespace edb
