#include "store/SchemaMigration.h"

namespace tarvolin::store {

namespace {

bool StepsInOrder(std::span<const SchemaStep> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].version != static_cast<int>(i) + 1) return false;
    return true;
}

// Applies the steps past the stored version; *applied says whether there were any.
bool ApplySteps(sqlite3* db, std::span<const SchemaStep> steps, std::string* error, bool* applied) {
    const auto stored = SqliteQueryInt(db, "PRAGMA user_version");
    if (!stored) {
        *error = SqliteFailure(db, "reading the schema version");
        return false;
    }
    for (const SchemaStep& step : steps) {
        if (step.version <= *stored) continue;
        *applied = true;
        if (!SqliteExec(db, step.sql, error) ||
            !SqliteExec(db, ("PRAGMA user_version = " + std::to_string(step.version)).c_str(), error)) {
            *error = "schema step " + std::to_string(step.version) + ": " + *error;
            return false;
        }
    }
    return true;
}

// Every reference still finds its row; run before the steps commit (it reads every row, so only
// when a step ran).
bool ReferencesHold(sqlite3* db, std::string* error) {
    int code = SQLITE_OK;
    const bool dangling = SqliteQueryText(db, "PRAGMA foreign_key_check", &code).has_value();
    if (code == SQLITE_DONE) return true;
    *error = dangling ? "a row refers to a run that is gone" : SqliteFailure(db, "checking references");
    return false;
}

bool MigrateInTransaction(sqlite3* db, std::span<const SchemaStep> steps, std::string* error) {
    if (!SqliteExec(db, "BEGIN IMMEDIATE", error)) {
        *error = "updating the schema: " + *error;
        return false;
    }
    bool applied = false;
    if (ApplySteps(db, steps, error, &applied) && (!applied || ReferencesHold(db, error)) &&
        SqliteExec(db, "COMMIT", error))
        return true;
    std::string ignored;
    if (!sqlite3_get_autocommit(db)) SqliteExec(db, "ROLLBACK", &ignored);
    return false;
}

}  // namespace

bool MigrateSchema(sqlite3* db, std::span<const SchemaStep> steps, std::string* error) {
    if (steps.empty() || !StepsInOrder(steps)) {
        *error = "the schema steps are not numbered 1, 2, 3...";
        return false;
    }
    // A step that makes a table anew drops the old one; with foreign keys on, that would delete
    // the rows that refer to it. The setting cannot change inside a transaction, so it goes
    // around it, and the references are checked before the commit instead.
    const auto foreignKeys = SqliteQueryInt(db, "PRAGMA foreign_keys");
    std::string ignored;
    if (foreignKeys.value_or(0) != 0) SqliteExec(db, "PRAGMA foreign_keys = OFF", &ignored);
    const bool migrated = MigrateInTransaction(db, steps, error);
    if (foreignKeys.value_or(0) != 0) SqliteExec(db, "PRAGMA foreign_keys = ON", &ignored);
    return migrated;
}

}  // namespace tarvolin::store
