// The rows of a HarvestStore: appending them at harvest speed and streaming them back.
#include <cstdint>
#include <limits>

#include "store/HarvestStore.h"
#include "store/StoreState.h"

namespace tarvolin {

using store::Sql;
using store::StatementUse;

namespace {

// Rows read per hold of the store: few enough that a harvest's writes never wait long behind an
// export, many enough that paging costs nothing beside the reading.
constexpr int kRowsPerPage = 256;

// Where a stream stands in a run: after this row, in list order (equal positions in the order
// they were stored).
struct RowCursor {
    std::int64_t position = std::numeric_limits<std::int64_t>::min();
    std::int64_t rowid = std::numeric_limits<std::int64_t>::min();
};

// The next page of a run's rows after the cursor, which moves past them; false on a store failure.
bool ReadRowsPage(store::StoreState& state, RunId run, RowCursor& cursor, std::vector<StoredRow>& page) {
    page.clear();
    sqlite3_stmt* statement = state.Statement(Sql::RowsPage);
    if (!statement) return false;
    StatementUse use(statement);
    use.Bind(1, run);
    use.Bind(2, cursor.position);
    use.Bind(3, cursor.rowid);
    use.Bind(4, std::int64_t{kRowsPerPage});
    int code = SQLITE_ROW;
    while ((code = use.Step()) == SQLITE_ROW) {
        StoredRow& row = page.emplace_back();
        row.run = run;
        cursor.position = use.Int(store::kRowPosition);
        cursor.rowid = use.Int(store::kRowId);
        row.position = static_cast<int>(cursor.position);
        row.detailUrlUtf8 = use.Text(store::kRowDetailUrl);
        for (int i = 0; i < kStoredFieldCount; ++i)
            row.fieldsUtf8[i] = use.Text(store::kRowFirstField + i);
        row.harvested = StoreTime(std::chrono::milliseconds(use.Int(store::kRowHarvested)));
    }
    return code == SQLITE_DONE ? true : state.FailSql("reading rows");
}

// The ids a statement lists (bound to the text, when given); nothing with LastError on failure.
std::optional<std::vector<RunId>> ListRunIds(store::StoreState& state, Sql which, const std::string* bound) {
    sqlite3_stmt* statement = state.Statement(which);
    if (!statement) return {};
    StatementUse use(statement);
    if (bound) use.Bind(1, *bound);
    std::vector<RunId> runs;
    int code = SQLITE_ROW;
    while ((code = use.Step()) == SQLITE_ROW)
        runs.push_back(use.Int(0));
    if (code != SQLITE_DONE) {
        state.FailSql("listing the runs");
        return {};
    }
    return runs;
}

}  // namespace

bool HarvestStore::AppendRow(RunId run, int position, const Text& detailUrl, const StoredFields& fields) {
    if (!state_) return false;
    // Converted before the store is held: the conversions need no store, and other workers wait less.
    std::array<std::string, 1 + kStoredFieldCount> utf8;
    utf8[0] = TextToUtf8(detailUrl);
    for (int i = 0; i < kStoredFieldCount; ++i)
        utf8[1 + i] = TextToUtf8(fields[i]);
    const StoreTime harvested = store::StoreNow();

    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    sqlite3_stmt* statement = state_->Statement(Sql::InsertRow);
    if (!statement) return false;
    // One statement outside any transaction is its own transaction: committed (and, with
    // synchronous=FULL, on disk) when the step returns.
    StatementUse use(statement);
    use.Bind(1, run);
    use.Bind(2, std::int64_t{position});
    for (int i = 0; i < 1 + kStoredFieldCount; ++i)
        use.Bind(3 + i, utf8[i]);
    use.Bind(4 + kStoredFieldCount, harvested.time_since_epoch().count());
    if (use.Step() == SQLITE_DONE) return true;
    return state_->FailSql("storing a row of run " + std::to_string(run));
}

bool HarvestStore::ForEachRowOfRuns(const std::vector<RunId>& runs, const RowVisitor& visit) {
    std::vector<StoredRow> page;
    page.reserve(kRowsPerPage);
    for (const RunId run : runs) {
        RowCursor cursor;
        do {
            {
                // Held for one page only: the visitor may take its time, and may call the store.
                std::lock_guard guard(state_->mutex);
                if (!state_->CanRead() || !ReadRowsPage(*state_, run, cursor, page)) return false;
            }
            for (const StoredRow& row : page)
                if (!visit(row)) return true;
        } while (page.size() == kRowsPerPage);
    }
    return true;
}

bool HarvestStore::ForEachRow(RunId run, const RowVisitor& visit) {
    if (!state_) return false;
    return ForEachRowOfRuns({run}, visit);
}

bool HarvestStore::ForEachRowOfKeyword(const Text& keyword, const RowVisitor& visit) {
    if (!state_) return false;
    const std::string keywordUtf8 = TextToUtf8(keyword);
    std::optional<std::vector<RunId>> runs;
    {
        std::lock_guard guard(state_->mutex);
        if (!state_->CanRead() || !(runs = ListRunIds(*state_, Sql::RunsOfKeyword, &keywordUtf8)))
            return false;
    }
    return ForEachRowOfRuns(*runs, visit);
}

bool HarvestStore::ForEachStoredRow(const RowVisitor& visit) {
    if (!state_) return false;
    std::optional<std::vector<RunId>> runs;
    {
        std::lock_guard guard(state_->mutex);
        if (!state_->CanRead() || !(runs = ListRunIds(*state_, Sql::AllRunIds, nullptr))) return false;
    }
    return ForEachRowOfRuns(*runs, visit);
}

std::optional<StoredUrls> HarvestStore::DetailUrls(RunId run) {
    if (!state_) return std::nullopt;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanRead()) return std::nullopt;
    sqlite3_stmt* statement = state_->Statement(Sql::DetailUrls);
    if (!statement) return std::nullopt;
    StatementUse use(statement);
    use.Bind(1, run);
    StoredUrls urls;
    int code = SQLITE_ROW;
    while ((code = use.Step()) == SQLITE_ROW)
        urls.Add(std::string(use.Text(0)));
    if (code != SQLITE_DONE) {
        state_->FailSql("reading the detail addresses of run " + std::to_string(run));
        return std::nullopt;
    }
    return urls;
}

}  // namespace tarvolin
