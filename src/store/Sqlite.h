#pragma once

// Internal to the store: owning holders for SQLite handles and a few calls over them.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvolin::store {

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

// Opens a connection with extended result codes and the busy time-out; null with the reason in *error.
SqliteDb SqliteOpen(const std::string& path, int flags, int busyTimeoutMs, std::string* error);

// A statement meant to be kept and reused; null with the reason in *error.
SqliteStatement SqlitePrepare(sqlite3* db, std::string_view sql, std::string* error);

// Runs statements that return nothing worth reading; false with the reason in *error.
bool SqliteExec(sqlite3* db, const char* sql, std::string* error);

// The first column of the first row of a query (a pragma's answer); nothing when it failed or
// returned no row, with the result code in *code when given.
std::optional<std::int64_t> SqliteQueryInt(sqlite3* db, const char* sql, int* code = nullptr);
std::optional<std::string> SqliteQueryText(sqlite3* db, const char* sql, int* code = nullptr);

// "<doing>: <SQLite's message>", for LastError.
std::string SqliteFailure(sqlite3* db, std::string_view doing);

// One use of a kept statement: resets it and clears its bindings when the scope ends, so that a
// failed or abandoned step never leaves a read transaction open on the connection. Texts are bound
// without a copy: they must outlive the use.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(statement_); }

    std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string_view Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? std::string_view(text, sqlite3_column_bytes(statement_, column)) : std::string_view();
    }

private:
    sqlite3_stmt* statement_;
};

}  // namespace tarvolin::store
