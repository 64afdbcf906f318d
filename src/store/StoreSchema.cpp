#include "store/StoreSchema.h"

namespace tarvolin {

namespace {

// Times are milliseconds since 1970 (UTC); texts are UTF-8 (the views show local times). Rows reach their run
// by its id; a run's rows go with it. Run ids are never reused (AUTOINCREMENT): lock files and the offer of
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
    // Runs keep their counts (listing runs must not count a million rows) and may end failed;
    // pages that still failed after their retries are kept, to be taken up again; views give
    // people who open the file with sqlite3 local times. A CHECK cannot be altered, so the runs
    // table is made anew (the migration turns foreign keys off around it, or dropping the old
    // table would take every row with it), its id sequence carried over so no id comes back.
    {2, R"sql(
CREATE TABLE runs_next (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    keyword TEXT NOT NULL,
    site TEXT NOT NULL,
    started INTEGER NOT NULL,
    ended INTEGER,
    outcome TEXT NOT NULL
        CHECK (outcome IN ('running', 'finished', 'stopped', 'no results', 'interrupted', 'failed')),
    pid INTEGER NOT NULL,
    offered INTEGER NOT NULL DEFAULT 0,
    row_count INTEGER NOT NULL DEFAULT 0,
    empty_pages INTEGER NOT NULL DEFAULT 0,
    reason TEXT NOT NULL DEFAULT ''
);
INSERT INTO runs_next (id, keyword, site, started, ended, outcome, pid, offered, row_count)
    SELECT id, keyword, site, started, ended, outcome, pid, offered,
           (SELECT count(*) FROM run_rows WHERE run = runs.id)
    FROM runs;
INSERT INTO sqlite_sequence (name, seq) SELECT 'runs_next', 0
    WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'runs_next');
UPDATE sqlite_sequence
    SET seq = max(seq, coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'runs'), 0))
    WHERE name = 'runs_next';
DROP TABLE runs;
ALTER TABLE runs_next RENAME TO runs;
CREATE TRIGGER run_rows_counted AFTER INSERT ON run_rows
BEGIN
    UPDATE runs SET row_count = row_count + 1 WHERE id = NEW.run;
END;
CREATE TABLE failures (
    run INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('result', 'company')),
    position INTEGER NOT NULL,
    url TEXT NOT NULL,
    reason TEXT NOT NULL,
    attempts INTEGER NOT NULL,
    failed INTEGER NOT NULL,
    UNIQUE (run, kind, url)
);
CREATE VIEW run_list AS
SELECT id, datetime(started / 1000, 'unixepoch', 'localtime') AS started_local,
       datetime(ended / 1000, 'unixepoch', 'localtime') AS ended_local, keyword, outcome,
       row_count AS rows, (SELECT count(*) FROM failures WHERE run = runs.id) AS failed_pages,
       empty_pages, reason, site
FROM runs;
CREATE VIEW row_list AS
SELECT run, position, company, contact, telephone, mobile, fax, email, address, detail_url,
       datetime(harvested / 1000, 'unixepoch', 'localtime') AS harvested_local
FROM run_rows;
CREATE VIEW failure_list AS
SELECT run, kind, position, url, reason, attempts,
       datetime(failed / 1000, 'unixepoch', 'localtime') AS failed_local
FROM failures;
)sql"},
};

static_assert(kHarvestStoreApplicationId == 1414682188, "the first step writes this id");

}  // namespace

std::span<const SchemaStep> HarvestSchema() {
    return kSteps;
}

}  // namespace tarvolin
