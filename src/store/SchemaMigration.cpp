#include "store/SchemaMigration.h"

namespace tarvolin::store {

namespace {

bool StepsInOrder(std::span<const SchemaStep> steps) {
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].version != static_cast<int>(i) + 1) return false;
    return true;
}

bool ApplySteps(sqlite3* db, std::span<const SchemaStep> steps, std::string* error) {
    const auto stored = SqliteQueryInt(db, "PRAGMA user_version");
    if (!stored) {
        *error = SqliteFailure(db, "reading the schema version");
        return false;
    }
    for (const SchemaStep& step : steps) {
        if (step.version <= *stored) continue;
        if (!SqliteExec(db, step.sql, error) ||
            !SqliteExec(db, ("PRAGMA user_version = " + std::to_string(step.version)).c_str(), error)) {
            *error = "schema step " + std::to_string(step.version) + ": " + *error;
            return false;
        }
    }
    return true;
}

}  // namespace

bool MigrateSchema(sqlite3* db, std::span<const SchemaStep> steps, std::string* error) {
    if (steps.empty() || !StepsInOrder(steps)) {
        *error = "the schema steps are not numbered 1, 2, 3...";
        return false;
    }
    if (!SqliteExec(db, "BEGIN IMMEDIATE", error)) {
        *error = "updating the schema: " + *error;
        return false;
    }
    if (ApplySteps(db, steps, error) && SqliteExec(db, "COMMIT", error)) return true;
    std::string ignored;
    if (!sqlite3_get_autocommit(db)) SqliteExec(db, "ROLLBACK", &ignored);
    return false;
}

}  // namespace tarvolin::store
