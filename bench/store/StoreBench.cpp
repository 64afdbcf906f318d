// Appending rows through HarvestStore against a bare SQLite loop doing the same inserts into the
// same schema with the same settings (WAL, synchronous=FULL, one transaction per row), in the same
// run; for the choice of check at open, quick_check against integrity_check on a large store; and
// a store of a million rows as a user reads it back (StoreScale.h).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "StoreScale.h"
#include "platform/Folders.h"
#include "store/HarvestStore.h"

namespace {

using tarvolin::HarvestStore;
using tarvolin::StoredFields;
using tarvolin::Text;

constexpr int kRows = 10000;
constexpr double kTargetRatio = 1.2;

struct Row {
    Text url;
    StoredFields fields;
    std::array<std::string, 8> utf8;  // the same texts as the bare loop binds them
};

std::vector<Row> MakeRows(int count) {
    std::vector<Row> rows(count);
    for (int i = 0; i < count; ++i) {
        rows[i].utf8 = SampleCompany(i);
        rows[i].url = tarvolin::Utf8Text(rows[i].utf8[0]);
        for (int f = 0; f < 7; ++f)
            rows[i].fields[f] = tarvolin::Utf8Text(rows[i].utf8[1 + f]);
    }
    return rows;
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = MakeRows(kRows);
    return rows;
}

// A fresh folder for one store, removed after it.
class Scratch {
public:
    Scratch() {
        std::string pattern = tarvolin::platform::TempFolder() + "bench-store-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string Store() const { return path_ + "/harvest.sqlite3"; }

private:
    std::string path_;
};

// Our side: rows as the crawl hands them over, code page 936 texts converted at the store's edge.
class OurStore {
public:
    OurStore() {
        ok_ = store_.Open(scratch_.Store()).kind == tarvolin::StoreOpening::Ok;
        run_ = store_.BeginRun(tarvolin::Utf8Text("机械"), "http://127.0.0.1:8418");
    }
    bool Append(int from, int to) {
        for (int i = from; i < to; ++i)
            if (!store_.AppendRow(run_, i, Rows()[i].url, Rows()[i].fields)) return false;
        return ok_;
    }

private:
    Scratch scratch_;
    HarvestStore store_;
    tarvolin::RunId run_ = 0;
    bool ok_ = false;
};

// The bare side: the same schema, settings and inserts with nothing in between; the statement
// kept, the UTF-8 texts bound without a copy.
class BareStore {
public:
    BareStore() {
        sqlite3_open_v2(scratch_.Store().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON",
                     nullptr, nullptr, nullptr);
        // Every step, as the store's own file has it (foreign keys off while a step makes a table anew).
        sqlite3_exec(db_, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
        for (const tarvolin::SchemaStep& step : tarvolin::HarvestSchema())
            sqlite3_exec(db_, step.sql, nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        sqlite3_exec(db_,
                     "INSERT INTO runs (keyword, site, started, outcome, pid) VALUES ('机械', 'site', 0, "
                     "'running', 1)",
                     nullptr, nullptr, nullptr);
        run_ = sqlite3_last_insert_rowid(db_);
        sqlite3_prepare_v3(
            db_,
            "INSERT INTO run_rows (run, position, detail_url, company, contact, telephone, mobile, fax, "
            "email, address, harvested) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
            -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
    }
    ~BareStore() {
        sqlite3_finalize(insert_);
        sqlite3_close_v2(db_);
    }
    BareStore(const BareStore&) = delete;
    BareStore& operator=(const BareStore&) = delete;
    bool Append(int from, int to) {
        for (int i = from; i < to; ++i) {
            sqlite3_bind_int64(insert_, 1, run_);
            sqlite3_bind_int64(insert_, 2, i);
            for (int c = 0; c < 8; ++c)
                sqlite3_bind_text(insert_, 3 + c, Rows()[i].utf8[c].data(),
                                  static_cast<int>(Rows()[i].utf8[c].size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert_, 11, 1700000000000LL + i);
            const int code = sqlite3_step(insert_);
            sqlite3_reset(insert_);
            if (code != SQLITE_DONE) return false;
        }
        return true;
    }

private:
    Scratch scratch_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_int64 run_ = 0;
};

// Wall and CPU seconds spent on one side.
struct Spent {
    double wall = 0, cpu = 0;
};

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

template <typename Side>
bool Timed(Spent& spent, Side& side, int from, int to) {
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    const bool ok = side.Append(from, to);
    spent.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    spent.cpu += ThreadCpuSeconds() - cpu;
    return ok;
}

// Blocks of rows go to the two stores in turns, the first turn changing sides every block, so that
// a slow spell of the shared disk falls on both alike. Each pass times our side (the manual time)
// and keeps both sides' figures.
constexpr int kBlock = 250;
std::vector<std::pair<Spent, Spent>> passes;

void BM_AppendRows(benchmark::State& state) {
    for (auto _ : state) {
        OurStore ours;
        BareStore bare;
        Spent our, bares;
        bool ok = true;
        for (int from = 0; ok && from < kRows; from += kBlock) {
            const int to = std::min(from + kBlock, kRows);
            if ((from / kBlock) % 2 == 0)
                ok = Timed(our, ours, from, to) && Timed(bares, bare, from, to);
            else
                ok = Timed(bares, bare, from, to) && Timed(our, ours, from, to);
        }
        if (!ok) {
            state.SkipWithError("an append failed");
            return;
        }
        state.SetIterationTime(our.wall);
        passes.emplace_back(our, bares);
    }
}

BENCHMARK(BM_AppendRows)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Milliseconds one check of a store of the given rows takes ("quick_check" or "integrity_check").
double CheckMilliseconds(const std::string& path, const char* check) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = std::string("PRAGMA ") + check;
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    const auto end = std::chrono::steady_clock::now();
    sqlite3_close_v2(db);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void ReportChecks(int rows) {
    Scratch scratch;
    {
        HarvestStore store;
        store.Open(scratch.Store());
        store.BeginRun(tarvolin::Utf8Text("机械"), "site");
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(scratch.Store().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO run_rows VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1700000000000)",
                       -1, &insert, nullptr);
    const std::vector<Row>& sample = Rows();
    for (int i = 0; i < rows; ++i) {
        const Row& row = sample[i % sample.size()];
        sqlite3_bind_int64(insert, 1, i);
        for (int c = 0; c < 8; ++c)
            sqlite3_bind_text(insert, 2 + c, row.utf8[c].data(), static_cast<int>(row.utf8[c].size()),
                              SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    const double quick = CheckMilliseconds(scratch.Store(), "quick_check");
    const double full = CheckMilliseconds(scratch.Store(), "integrity_check");
    std::printf("check at open, %d rows (%.0f MiB): quick_check %.0f ms, integrity_check %.0f ms\n", rows,
                std::filesystem::file_size(scratch.Store()) / 1048576.0, quick, full);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Spent ours, bare;
    for (const auto& [our, bares] : passes) {
        ours.wall += our.wall;
        ours.cpu += our.cpu;
        bare.wall += bares.wall;
        bare.cpu += bares.cpu;
        std::printf("pass: HarvestStore %.0f ms, bare SQLite %.0f ms, ratio %.2f\n", our.wall * 1e3,
                    bares.wall * 1e3, our.wall / bares.wall);
    }
    if (!passes.empty() && bare.wall > 0 && bare.cpu > 0) {
        const double rows = static_cast<double>(kRows) * passes.size(), ratio = ours.wall / bare.wall;
        std::printf(
            "append %d rows, one commit each: HarvestStore %.1f us/row, bare SQLite %.1f us/row, ratio %.2f "
            "(target <= %.1f: %s); CPU %.1f against %.1f us/row, ratio %.2f\n",
            kRows, ours.wall / rows * 1e6, bare.wall / rows * 1e6, ratio, kTargetRatio,
            ratio <= kTargetRatio ? "met" : "NOT MET", ours.cpu / rows * 1e6, bare.cpu / rows * 1e6,
            ours.cpu / bare.cpu);
    } else {
        std::printf("append: a pass failed\n");
    }
    ReportChecks(200000);
    // TARVOLIN_BENCH_SCALE_ROWS makes the scale store smaller for a quick look.
    const char* rows = std::getenv("TARVOLIN_BENCH_SCALE_ROWS");
    ReportScale(rows ? std::atoi(rows) : 1000000, 202);
    return 0;
}
