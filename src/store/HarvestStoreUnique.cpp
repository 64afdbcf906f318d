// One row per company across runs, streamed from the store without holding every row in memory.
#include <atomic>
#include <cstdint>

#include "store/HarvestStore.h"
#include "store/StoreState.h"

namespace tarvolin {

using store::StatementUse;

namespace {

constexpr int kRowsPerPage = 256;

// A row is kept when no earlier row (oldest run first, list order within a run) had its detail
// page, and none had its company name with its telephone; rows left out still count as earlier.
// SQLite sorts for the window functions and spills to its temporary files, so memory stays flat.
constexpr const char* kChooseSql =
    "INSERT INTO temp.%s (row) SELECT id FROM ("
    " SELECT rowid AS id, run, position,"
    "  CASE WHEN detail_url = '' THEN 1 ELSE row_number() OVER ("
    "   PARTITION BY detail_url ORDER BY run, position, rowid) END AS by_url,"
    "  CASE WHEN company = '' THEN 1 ELSE row_number() OVER ("
    "   PARTITION BY company, telephone ORDER BY run, position, rowid) END AS by_company"
    " FROM run_rows WHERE (?1 IS NULL OR run IN (SELECT id FROM runs WHERE keyword = ?1))"
    "  AND (?2 IS NULL OR run = ?2))"
    " WHERE by_url = 1 AND by_company = 1 ORDER BY run, position, id";

constexpr const char* kPageSql =
    "SELECT c.seq, r.run, r.position, r.detail_url, r.company, r.contact, r.telephone, r.mobile, r.fax,"
    " r.email, r.address, r.harvested FROM temp.%s AS c JOIN run_rows AS r ON r.rowid = c.row"
    " WHERE c.seq > ?1 ORDER BY c.seq LIMIT ?2";

std::string WithTable(const char* pattern, const std::string& table) {
    std::string sql = pattern;
    sql.replace(sql.find("%s"), 2, table);
    return sql;
}

// The kept rows' ids in export order, in a temporary table of this connection that goes with
// the object; each stream has its own, so two streams of one store never meet.
class ChosenRows {
public:
    explicit ChosenRows(store::StoreState& state) : state_(state) {
        static std::atomic<int> counter{0};
        table_ = "unique_rows_" + std::to_string(++counter);
    }
    ~ChosenRows() {
        if (!made_) return;
        std::lock_guard guard(state_.mutex);
        page_.reset();
        if (state_.Db())
            store::SqliteExec(state_.Db(), ("DROP TABLE IF EXISTS temp." + table_).c_str(), nullptr);
    }
    ChosenRows(const ChosenRows&) = delete;
    ChosenRows& operator=(const ChosenRows&) = delete;

    // Under the store's lock.
    bool Choose(const std::string* keywordUtf8, RunId run) {
        std::string error;
        const std::string create = "CREATE TEMP TABLE " + table_ + " (seq INTEGER PRIMARY KEY, row INTEGER)";
        if (!store::SqliteExec(state_.Db(), create.c_str(), &error)) return state_.Fail(error);
        made_ = true;
        const store::SqliteStatement choose =
            store::SqlitePrepare(state_.Db(), WithTable(kChooseSql, table_), &error);
        if (!choose) return state_.Fail(error);
        StatementUse use(choose.get());
        if (keywordUtf8) use.Bind(1, *keywordUtf8);
        if (run != 0) use.Bind(2, run);
        return use.Step() == SQLITE_DONE ? true : state_.FailSql("choosing one row per company");
    }

    // Under the store's lock: the next page after the cursor, which moves past it.
    bool ReadPage(std::int64_t& cursor, std::vector<StoredRow>& page) {
        page.clear();
        std::string error;
        if (!page_) page_ = store::SqlitePrepare(state_.Db(), WithTable(kPageSql, table_), &error);
        if (!page_) return state_.Fail(error);
        StatementUse use(page_.get());
        use.Bind(1, cursor);
        use.Bind(2, std::int64_t{kRowsPerPage});
        int code = SQLITE_ROW;
        while ((code = use.Step()) == SQLITE_ROW) {
            cursor = use.Int(0);
            StoredRow& row = page.emplace_back();
            row.run = use.Int(1);
            row.position = static_cast<int>(use.Int(2));
            row.detailUrlUtf8 = use.Text(3);
            for (int i = 0; i < kStoredFieldCount; ++i)
                row.fieldsUtf8[i] = use.Text(4 + i);
            row.harvested = StoreTime(std::chrono::milliseconds(use.Int(4 + kStoredFieldCount)));
        }
        return code == SQLITE_DONE ? true : state_.FailSql("reading one row per company");
    }

private:
    store::StoreState& state_;
    std::string table_;
    bool made_ = false;
    store::SqliteStatement page_;
};

}  // namespace

bool HarvestStore::ForEachUniqueRow(const std::optional<Text>& keyword, const RowVisitor& visit) {
    if (!keyword) return ForEachUniqueRowOf(nullptr, 0, visit);
    const std::string keywordUtf8 = TextToUtf8(*keyword);
    return ForEachUniqueRowOf(&keywordUtf8, 0, visit);
}

bool HarvestStore::ForEachUniqueRowOfRun(RunId run, const RowVisitor& visit) {
    return ForEachUniqueRowOf(nullptr, run, visit);
}

bool HarvestStore::ForEachUniqueRowOf(const std::string* keywordUtf8, RunId run, const RowVisitor& visit) {
    if (!state_) return false;
    ChosenRows chosen(*state_);
    {
        std::lock_guard guard(state_->mutex);
        if (!state_->CanRead() || !chosen.Choose(keywordUtf8, run)) return false;
    }
    std::vector<StoredRow> page;
    page.reserve(kRowsPerPage);
    std::int64_t cursor = 0;
    bool ok = true;
    do {
        {
            // Held for one page only, as the other streams do.
            std::lock_guard guard(state_->mutex);
            ok = state_->CanRead() && chosen.ReadPage(cursor, page);
        }
        if (!ok) return false;
        for (const StoredRow& row : page)
            if (!visit(row)) return true;  // the table goes with chosen
    } while (page.size() == kRowsPerPage);
    return true;
}

std::string HarvestStore::Location() const {
    if (!state_) return {};
    std::lock_guard guard(state_->mutex);
    return state_->Path();
}

}  // namespace tarvolin
