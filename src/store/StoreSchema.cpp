#include "store/StoreSchema.h"

namespace tarvolin {

namespace {

// Times are milliseconds since 1970 (UTC); texts are UTF-8. Rows reach their run by its id; a
// run's rows go with it. Run ids are never reused (AUTOINCREMENT): lock files and the offer of
// an interrupted run are keyed by them.
constexpr SchemaStep kSteps[] = {
    {1, R"sql(
PRAGMA application_id = 1414682188;
CREATE TABLE runs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    keyword TEXT NOT NULL,
    site TEXT NOT NULL,
    started INTEGER NOT NULL,
    ended INTEGER,
    outcome TEXT NOT NULL
        CHECK (outcome IN ('running', 'finished', 'stopped', 'no results', 'interrupted')),
    pid INTEGER NOT NULL,
    offered INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE run_rows (
    run INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    detail_url TEXT NOT NULL,
    company TEXT NOT NULL,
    contact TEXT NOT NULL,
    telephone TEXT NOT NULL,
    mobile TEXT NOT NULL,
    fax TEXT NOT NULL,
    email TEXT NOT NULL,
    address TEXT NOT NULL,
    harvested INTEGER NOT NULL
);
CREATE INDEX run_rows_in_list_order ON run_rows (run, position);
)sql"},
};

static_assert(kHarvestStoreApplicationId == 1414682188, "the first step writes this id");

}  // namespace

std::span<const SchemaStep> HarvestSchema() {
    return kSteps;
}

}  // namespace tarvolin
