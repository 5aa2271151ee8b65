#include "platform/odbc/odbc.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace odbc {

namespace {

Text lower_ascii(Text s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Text of a number as a record set shows it: integers without a fraction.
Text number_text(double v) {
    if (v == double(std::int64_t(v)) && v > -9.2e18 && v < 9.2e18) return std::to_string(std::int64_t(v));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

struct Stmt {
    sqlite3_stmt* st = nullptr;
    ~Stmt() { sqlite3_finalize(st); }
};

// Prepares `sql` and binds `params`; false when either fails or the count of "?" marks differs.
bool prepare(sqlite3* db, const Text& sql, const std::vector<Value>& params, Stmt& s) {
    std::string utf8 = codepage::gbk_to_utf8(sql);
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.c_str(), int(utf8.size()), &s.st, &tail) != SQLITE_OK || !s.st)
        return false;
    // One statement only: what follows the first one is refused rather than dropped unseen.
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != ';' && *tail != '\n' && *tail != '\r' && *tail != '\t') return false;
    if (sqlite3_bind_parameter_count(s.st) != int(params.size())) return false;
    for (std::size_t i = 0; i < params.size(); ++i) {
        int at = int(i) + 1, rc = SQLITE_OK;
        if (auto* t = std::get_if<Text>(&params[i])) {
            std::string u = codepage::gbk_to_utf8(*t);
            rc = sqlite3_bind_text(s.st, at, u.data(), int(u.size()), SQLITE_TRANSIENT);
        } else if (auto* n = std::get_if<std::int64_t>(&params[i])) {
            rc = sqlite3_bind_int64(s.st, at, *n);
        } else {
            rc = sqlite3_bind_double(s.st, at, std::get<double>(params[i]));
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

} // namespace

// ---- record set ----

int RecordSet::column(const Text& field) const {
    Text want = lower_ascii(field);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (lower_ascii(columns_[i]) == want) return int(i);
    return -1;
}

Text RecordSet::read_text(const Text& field) const {
    int c = column(field);
    if (c < 0 || eof()) return {};
    const Cell& cell = rows_[row_][std::size_t(c)];
    if (cell.null) return {};
    return cell.numeric ? number_text(cell.number) : cell.text;
}

double RecordSet::read_number(const Text& field) const {
    int c = column(field);
    if (c < 0 || eof()) return 0;
    const Cell& cell = rows_[row_][std::size_t(c)];
    if (cell.null) return 0;
    return cell.numeric ? cell.number : std::strtod(cell.text.c_str(), nullptr);
}

void RecordSet::close() {
    open_ = false;
    columns_.clear();
    rows_.clear();
    row_ = 0;
}

// ---- connection ----

struct Database::Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

Database::Database() = default;
Database::~Database() = default;

bool Database::open(const Text& path, bool read_only) {
    std::lock_guard lock(mutex_);
    c_.reset();
    if (!files::file_exists(path)) return false;
    auto c = std::make_unique<Connection>();
    int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(files::to_native(path).c_str(), &c->db, flags, nullptr) != SQLITE_OK) return false;
    // sqlite opens any file lazily; reading the schema tells a database from other bytes.
    if (sqlite3_exec(c->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    c_ = std::move(c);
    return true;
}

bool Database::create(const Text& path) {
    std::lock_guard lock(mutex_);
    c_.reset();
    auto c = std::make_unique<Connection>();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(files::to_native(path).c_str(), &c->db, flags, nullptr) != SQLITE_OK) return false;
    if (sqlite3_exec(c->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    c_ = std::move(c);
    return true;
}

void Database::close() {
    std::lock_guard lock(mutex_);
    c_.reset();
}

bool Database::is_open() const {
    std::lock_guard lock(mutex_);
    return c_ != nullptr;
}

RecordSet Database::query(const Text& sql, const std::vector<Value>& params) {
    RecordSet rs;
    std::lock_guard lock(mutex_);
    if (!c_) return rs;
    Stmt s;
    if (!prepare(c_->db, sql, params, s)) return rs;
    int columns = sqlite3_column_count(s.st);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(s.st, i);
        rs.columns_.push_back(codepage::utf8_to_gbk(name ? name : ""));
    }
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        std::vector<RecordSet::Cell> row(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            RecordSet::Cell& cell = row[std::size_t(i)];
            switch (sqlite3_column_type(s.st, i)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                cell.null = false;
                cell.numeric = true;
                cell.number = sqlite3_column_double(s.st, i);
                break;
            default: {
                cell.null = false;
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.st, i));
                cell.text = codepage::utf8_to_gbk(
                    std::string_view(p ? p : "", std::size_t(sqlite3_column_bytes(s.st, i))));
            }
            }
        }
        rs.rows_.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        rs.close();
        return rs;
    }
    rs.open_ = true;
    return rs;
}

bool Database::execute(const Text& sql, const std::vector<Value>& params) {
    std::lock_guard lock(mutex_);
    if (!c_) return false;
    Stmt s;
    if (!prepare(c_->db, sql, params, s)) return false;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

} // namespace odbc
