// The ODBC connection of a database control (外部数据库) stand-in: a connection to one database
// file and record sets of its queries. SQLite is the store that ships. Statements take their
// values as parameters ("?" marks), never spliced into the SQL text. Texts in and out are GBK;
// the store holds UTF-8. Nothing here throws.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

namespace odbc {

// A statement parameter: a text (GBK), an integer or a real number.
using Value = std::variant<Text, std::int64_t, double>;

// The records a query gave, read from the first record on. A record set that failed to open is
// empty: it is at its end at once and every read gives "" or 0.
class RecordSet {
  public:
    bool is_open() const { return open_; }
    void move_first() { row_ = 0; }
    void move_next() {
        if (row_ < rows_.size()) ++row_;
    }
    bool eof() const { return row_ >= rows_.size(); }
    std::size_t record_count() const { return rows_.size(); }
    // The field of the current record by name (case-insensitive for ASCII names): its text, or
    // its number (a text field is read as far as it is a number). Unknown fields, NULL and the
    // end of the set read as "" and 0.
    Text read_text(const Text& field) const;
    double read_number(const Text& field) const;
    void close();

  private:
    friend class Database;
    struct Cell {
        bool null = true;
        bool numeric = false;
        double number = 0;
        Text text; // GBK
    };
    int column(const Text& field) const;
    bool open_ = false;
    std::vector<Text> columns_; // GBK names
    std::vector<std::vector<Cell>> rows_;
    std::size_t row_ = 0;
};

class Database {
  public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file (GBK path); false when it is missing or not a database.
    // A connection opened read-only refuses every change.
    bool open(const Text& path, bool read_only = true);
    // Creates the file when it is missing and opens it for reading and writing.
    bool create(const Text& path);
    void close();
    bool is_open() const;

    // Runs a query and hands back all its records; an empty, not-open set on any failure
    // (no connection, bad SQL, wrong number of parameters).
    RecordSet query(const Text& sql, const std::vector<Value>& params = {});
    // Runs one statement that gives no records; false on failure.
    bool execute(const Text& sql, const std::vector<Value>& params = {});

  private:
    struct Connection;
    mutable std::mutex mutex_; // the start-up thread and the UI thread share one connection
    std::unique_ptr<Connection> c_;
};

} // namespace odbc
