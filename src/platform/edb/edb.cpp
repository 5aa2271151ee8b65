/*
 * Stores numbered records in an SQLite file, one row per record in edb_records and one per written
 * field in edb_fields. A Database owns one connection through s_, null while closed, and a
 * position, current_, with 0 for no record. Fields are read and written at that position, so it
 * has to be set first. Record numbers run from 1 to the count cached in Store.
 */
#include "platform/edb/edb.h"

#include "platform/files.h"

#include <sqlite3.h>

namespace edb {

namespace {
constexpr const char* kSchema =
    "CREATE TABLE edb_info(key TEXT PRIMARY KEY, value TEXT);"
    "INSERT INTO edb_info VALUES('format', 'edb 1');"
    "CREATE TABLE edb_fields(rec INTEGER NOT NULL, field INTEGER NOT NULL, value BLOB,"
    " PRIMARY KEY(rec, field));"
    "CREATE TABLE edb_records(rec INTEGER PRIMARY KEY);";

// A prepared statement that finalises itself.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    // Statements must be finalised before sqlite3_close, which refuses while one is live; open
    // declares its store ahead of them, so they are destroyed first. A null st, left by a failed
    // prepare, is accepted here.
    ~Stmt() { sqlite3_finalize(st); }
    bool ok() const { return st != nullptr; }
};
} // namespace

struct Database::Store {
    sqlite3* db = nullptr;
    int count = 0;
    ~Store() {
        if (db) sqlite3_close(db);
    }
};

Database::Database() = default;
Database::~Database() = default;

bool Database::is_open() const {
    return s_ != nullptr;
}

void Database::close() {
    s_.reset();
    alias_.clear();
    current_ = 0;
}

bool Database::open(const Text& path, const Text& alias) {
    close();
    auto s = std::make_unique<Store>();
    if (sqlite3_open_v2(files::to_native(path).c_str(), &s->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    // SQLite reads the file only when first queried, so a file of another kind is turned away here
    // and not by the open call.
    Stmt info(s->db, "SELECT value FROM edb_info WHERE key = 'format'");
    if (!info.ok() || sqlite3_step(info.st) != SQLITE_ROW) return false;
    Stmt n(s->db, "SELECT COUNT(*) FROM edb_records");
    if (!n.ok() || sqlite3_step(n.st) != SQLITE_ROW) return false;
    s->count = sqlite3_column_int(n.st, 0);
    s_ = std::move(s);
    alias_ = alias;
    current_ = s_->count > 0 ? 1 : 0;
    return true;
}

bool Database::create(const Text& path) {
    close();
    files::delete_file(path);
    auto s = std::make_unique<Store>();
    if (sqlite3_open_v2(files::to_native(path).c_str(), &s->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_exec(s->db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    s_ = std::move(s);
    return true;
}

int Database::record_count() const {
    return s_ ? s_->count : 0;
}

bool Database::go_to(int record) {
    if (!s_ || record < 1 || record > s_->count) return false;
    current_ = record;
    return true;
}

bool Database::go_first() {
    return go_to(1);
}

// With 3 records, skip(2) from record 2 reaches 4 and so gives 0; a negative n that passes the
// first record does the same. From 0 nothing moves, and go_to or go_first is needed.
void Database::skip(int n) {
    if (current_ == 0) return;
    current_ += n;
    if (current_ < 1 || current_ > record_count()) current_ = 0;
}

ByteSet Database::read_bytes(int field) const {
    if (!s_ || current_ == 0) return {};
    Stmt st(s_->db, "SELECT value FROM edb_fields WHERE rec = ? AND field = ?");
    if (!st.ok()) return {};
    sqlite3_bind_int(st.st, 1, current_);
    sqlite3_bind_int(st.st, 2, field);
    if (sqlite3_step(st.st) != SQLITE_ROW) return {};
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.st, 0));
    const int n = sqlite3_column_bytes(st.st, 0);
    // The pointer is null for a NULL value and for a zero-length blob alike; both read as empty.
    return p ? ByteSet(p, p + n) : ByteSet{};
}

Text Database::read_text(int field) const {
    return bytes_as_text(read_bytes(field));
}

bool Database::write(int field, const ByteSet& value) {
    if (!s_ || current_ == 0 || field < 1) return false;
    Stmt st(s_->db, "INSERT OR REPLACE INTO edb_fields(rec, field, value) VALUES(?, ?, ?)");
    if (!st.ok()) return false;
    sqlite3_bind_int(st.st, 1, current_);
    sqlite3_bind_int(st.st, 2, field);
    sqlite3_bind_blob(st.st, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.st) == SQLITE_DONE;
}

bool Database::write(int field, const Text& value) {
    return write(field, to_bytes(value));
}

int Database::append(const std::vector<ByteSet>& fields) {
    if (!s_) return 0;
    sqlite3_exec(s_->db, "BEGIN", nullptr, nullptr, nullptr);
    Stmt st(s_->db, "INSERT INTO edb_records(rec) VALUES(?)");
    const int rec = s_->count + 1;
    sqlite3_bind_int(st.st, 1, rec);
    if (!st.ok() || sqlite3_step(st.st) != SQLITE_DONE) {
        sqlite3_exec(s_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    // write works on current_, so count and position move on before the fields go in, fields[0] as
    // field 1. With 4 records the new one is 5; if a field fails, the rollback drops the whole
    // record, the count returns to 4 and the position is 0.
    ++s_->count;
    current_ = rec;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!write(int(i) + 1, fields[i])) {
            sqlite3_exec(s_->db, "ROLLBACK", nullptr, nullptr, nullptr);
            --s_->count;
            current_ = 0;
            return 0;
        }
    }
    sqlite3_exec(s_->db, "COMMIT", nullptr, nullptr, nullptr);
    return rec;
}

// The current record is tested first, so to look for the next match after a hit, call skip(1)
// before searching again.
bool Database::find(const std::function<bool(const Database&)>& cond) {
    if (!s_) return false;
    for (; current_ != 0; skip(1))
        if (cond(*this)) return true;
    return false;
}

} // namespace edb
