#include "store/StoreSql.h"

#include <array>

namespace tarvolin::store {

namespace {

constexpr std::array<std::string_view, static_cast<int>(Sql::Count)> kTexts = {
    // Begin: takes the write lock at once, so a transaction never fails half-way for it.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "INSERT INTO runs (keyword, site, started, outcome, pid) VALUES (?1, ?2, ?3, 'running', ?4)",
    // EndRun: the first end recorded stands.
    "UPDATE runs SET ended = ?2, outcome = ?3, reason = ?4 WHERE id = ?1 AND outcome = 'running'",
    "SELECT id, started FROM runs WHERE outcome = 'running'",
    // MarkInterrupted: it ended when its last row came, as far as anyone can tell.
    "UPDATE runs SET outcome = 'interrupted', "
    "ended = coalesce((SELECT max(harvested) FROM run_rows WHERE run = ?1), started) "
    "WHERE id = ?1 AND outcome = 'running'",
    // ListRuns: the counts are kept in the run (rows) or few (failures), so the list costs the
    // same however many rows the store holds.
    "SELECT id, keyword, site, started, ended, outcome, pid, offered, row_count, empty_pages, reason, "
    "(SELECT count(*) FROM failures WHERE run = runs.id) FROM runs ORDER BY id",
    "SELECT id FROM runs WHERE keyword = ?1 ORDER BY id",
    "SELECT id FROM runs ORDER BY id",
    "SELECT outcome FROM runs WHERE id = ?1",
    "UPDATE runs SET offered = 1 WHERE id = ?1",
    "DELETE FROM runs WHERE id = ?1 AND outcome <> 'running'",
    "DELETE FROM runs WHERE outcome <> 'running'",
    "INSERT INTO run_rows (run, position, detail_url, company, contact, telephone, mobile, fax, email, "
    "address, "
    "harvested) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
    // RowsPage: the rows after a (position, rowid) cursor; the index serves both the seek and
    // the order, so each page costs the same however far into the run it is.
    "SELECT position, rowid, detail_url, company, contact, telephone, mobile, fax, email, address, harvested "
    "FROM run_rows WHERE run = ?1 AND (position, rowid) > (?2, ?3) ORDER BY position, rowid LIMIT ?4",
    "SELECT detail_url FROM run_rows WHERE run = ?1",
    // RecordFailure: a page that fails again keeps one record, with its latest reason.
    "INSERT INTO failures (run, kind, position, url, reason, attempts, failed) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (run, kind, url) DO UPDATE SET "
    "position = excluded.position, reason = excluded.reason, attempts = excluded.attempts, "
    "failed = excluded.failed",
    "DELETE FROM failures WHERE run = ?1 AND kind = ?2 AND url = ?3",
    "UPDATE runs SET empty_pages = empty_pages + 1 WHERE id = ?1",
    "SELECT kind, position, url, reason, attempts, failed FROM failures WHERE run = ?1 "
    "ORDER BY kind DESC, position",
};
static_assert(!kTexts.back().empty(), "every statement has its text");

}  // namespace

std::string_view SqlText(Sql which) {
    return kTexts[static_cast<int>(which)];
}

}  // namespace tarvolin::store
