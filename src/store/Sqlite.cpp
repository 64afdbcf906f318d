/*
 * Thin calls over the SQLite C API that hand back owning holders: opening with extended result
 * codes and a busy time-out, preparing statements to keep, running plain SQL, and reading the
 * first column of a one-row query. Each failure is turned into a text reason.
 */
#include "store/Sqlite.h"

namespace tarvolin::store {

SqliteDb SqliteOpen(const std::string& path, int flags, int busyTimeoutMs, std::string* error) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SqliteDb db(raw);  // even a failed open leaves a handle to close
    if (code != SQLITE_OK) {
        *error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
        // Returning null destroys db, which closes the handle that the failed open left.
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    return db;
}

SqliteStatement SqlitePrepare(sqlite3* db, std::string_view sql, std::string* error) {
    sqlite3_stmt* statement = nullptr;
    // Persistent preparing tells SQLite the statement will be kept and reused. Passing the size
    // means the text needs no terminating null.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        *error = SqliteFailure(db, "preparing a statement");
        sqlite3_finalize(statement);
        return nullptr;
    }
    return SqliteStatement(statement);
}

bool SqliteExec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

namespace {

// Steps a one-off query to its first row; false when there is none.
template <typename Read>
bool QueryFirst(sqlite3* db, const char* sql, int* code, Read read) {
    sqlite3_stmt* raw = nullptr;
    int result = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    // The holder finalizes the statement on every return, even when preparing failed.
    SqliteStatement statement(raw);
    if (result == SQLITE_OK) result = sqlite3_step(raw);
    // *code gets SQLITE_ROW on success, SQLITE_DONE for a query with no row, or the error code, so
    // a caller can tell an empty answer from a failure.
    if (code) *code = result;
    if (result != SQLITE_ROW) return false;
    read(raw);
    return true;
}

}  // namespace

std::optional<std::int64_t> SqliteQueryInt(sqlite3* db, const char* sql, int* code) {
    std::int64_t value = 0;
    if (!QueryFirst(db, sql, code, [&](sqlite3_stmt* s) { value = sqlite3_column_int64(s, 0); })) return {};
    return value;
}

std::optional<std::string> SqliteQueryText(sqlite3* db, const char* sql, int* code) {
    std::string value;
    auto read = [&](sqlite3_stmt* s) {
        // A NULL value in the column leaves the text empty rather than failing.
        if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) value = text;
    };
    if (!QueryFirst(db, sql, code, read)) return {};
    return value;
}

std::string SqliteFailure(sqlite3* db, std::string_view doing) {
    return std::string(doing) + ": " + sqlite3_errmsg(db);
}

}  // namespace tarvolin::store
