/*
 * Builds a synthetic harvest store of a chosen size in a temporary folder, then times what a user
 * does with it and prints each result beside bare SQLite doing the same work. BuildStore fills the
 * file through the schema HarvestStore creates. ReportScale then opens the store and times run
 * listing and one run's rows in-process with MedianOf. It times the two command-line exports as
 * whole processes with BestOfTwo and RunMeasured, and compares the line counts of the two csv
 * files. Once mkdtemp has made the folder, every later return removes it.
 */
#include "StoreScale.h"

#include "MeasuredRun.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "store/HarvestStore.h"

namespace {

using Clock = std::chrono::steady_clock;

// Goal for the median of HarvestStore::Runs, in seconds; it is met when the time is at or below
// it.
constexpr double kListGoalSeconds = 0.1;
// Highest ratio of our time to bare time that counts as met; used for both exports and for listing
// one run in-process.
constexpr double kExportRatio = 1.3;
constexpr int kRepeats = 5;       // in-process measures: the median of these
constexpr int kListedRun = 5000;  // the run listed back has this many rows
constexpr int kCompanyPool = 3;   // every company comes back in about this many runs

// Seconds since start on the steady clock, which keeps clock adjustments out of the measure.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the work kRepeats times, sorts the times and takes index size / 2. With 5 repeats that is
// the third fastest, so one slow outlier cannot move the result.
double MedianOf(const std::function<void()>& work) {
    std::vector<double> seconds;
    for (int i = 0; i < kRepeats; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        seconds.push_back(Seconds(start));
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The store as a year of harvests leaves it, written through the store's own schema (its trigger
// keeps each run's count) in one transaction. Run 1 holds kListedRun rows; companies recur across
// runs, so that one row per company leaves out about two in three.
bool BuildStore(const std::string& path, int rows, int runs) {
    {
        // Opening through HarvestStore first gives the file the store's schema and count trigger,
        // which the raw inserts below rely on; the inner scope ends the store object before the
        // raw connection opens.
        tarvolin::HarvestStore store;
        if (store.Open(path).kind != tarvolin::StoreOpening::Ok) return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    // Synchronous off and one explicit transaction stop each insert from being its own synced
    // commit; the COMMIT after the loops closes it.
    sqlite3_exec(db, "PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* run = nullptr;
    sqlite3_stmt* row = nullptr;
    // ?2 is bound once and used twice: started, and ended a fixed 3600000 later.
    sqlite3_prepare_v2(db,
                       "INSERT INTO runs (keyword, site, started, ended, outcome, pid) "
                       "VALUES (?1, 'http://127.0.0.1:8418', ?2, ?2 + 3600000, 'finished', 1)",
                       -1, &run, nullptr);
    // Eleven positional values that depend on run_rows' column order: run id, position, the eight
    // SampleCompany fields in order, then the harvested time.
    sqlite3_prepare_v2(db, "INSERT INTO run_rows VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)", -1,
                       &row, nullptr);
    const int companies = std::max(1, rows / kCompanyPool);
    int written = 0;
    for (int r = 1; r <= runs; ++r) {
        // Run 1 takes min(kListedRun, rows); each later run takes the rows still unwritten divided
        // by the runs left, so the last run absorbs the remainder. Example: rows 10001, runs 3
        // gives 5000, 5001/2 = 2500, then 2501/1 = 2501.
        const int inRun = r == 1 ? std::min(kListedRun, rows) : (rows - written) / (runs - r + 1);
        // Keywords repeat every 40 runs, so several runs share a keyword.
        const std::string keyword = "关键字" + std::to_string(r % 40);
        sqlite3_bind_text(run, 1, keyword.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(run, 2, 1700000000000LL + r * 86400000LL);
        sqlite3_step(run);
        sqlite3_reset(run);
        // The row id of the run just inserted becomes each row's run column.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int p = 1; p <= inRun; ++p, ++written) {
            // Spreads the running row count over the company numbers, so the same company lands in
            // different runs; companies is at least 1, so the modulo never divides by zero.
            const int c = static_cast<int>((written * 2654435761ULL) % companies);
            const std::array<std::string, 8> fields = SampleCompany(c);
            sqlite3_bind_int64(row, 1, id);
            sqlite3_bind_int64(row, 2, p);
            for (int f = 0; f < 8; ++f)
                sqlite3_bind_text(row, 3 + f, fields[f].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(row, 11, 1700000000000LL + written);
            if (sqlite3_step(row) != SQLITE_DONE) break;
            sqlite3_reset(row);
        }
    }
    sqlite3_finalize(run);
    sqlite3_finalize(row);
    // Success needs both a committed transaction and exactly rows rows inserted.
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && written == rows;
    sqlite3_close_v2(db);
    return ok;
}

// Steps a query to its end, reading every column as text, as a reader that lists them does.
long long ReadAll(sqlite3* db, const char* sql) {
    // Sums the text length of every column of every row; NULL columns add nothing. Asking for each
    // column as text makes SQLite do the conversion a lister would.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    long long bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            bytes += text ? std::string(reinterpret_cast<const char*>(text)).size() : 0;
        }
    }
    sqlite3_finalize(statement);
    return bytes;
}

// The better of two runs of each side, taken in turns, so a slow spell of the shared machine falls
// on both alike.
std::pair<MeasuredRun, MeasuredRun> BestOfTwo(const std::function<MeasuredRun()>& ours,
                                              const std::function<MeasuredRun()>& bare) {
    // Calls alternate ours, bare, ours, bare. The whole faster MeasuredRun is kept, so its peak
    // memory and exit code are reported with its time.
    MeasuredRun o = ours(), b = bare();
    const MeasuredRun o2 = ours(), b2 = bare();
    if (o2.seconds < o.seconds) o = o2;
    if (b2.seconds < b.seconds) b = b2;
    return {o, b};
}

void ReportExport(const char* what, const std::pair<MeasuredRun, MeasuredRun>& measured, long lines,
                  long bareLines) {
    const auto& [ours, bare] = measured;
    // Above 1 means the command-line tool took longer than the sqlite3 shell.
    const double ratio = ours.seconds / bare.seconds;
    std::printf(
        "%s: tarvolin-cli %.2f s, %.0f MiB peak (exit %d, %ld lines); sqlite3 shell %.2f s, %.0f MiB "
        "peak (%ld lines); time ratio %.2f (target <= %.1f: %s)\n",
        what, ours.seconds, ours.peakKb / 1024.0, ours.code, lines, bare.seconds, bare.peakKb / 1024.0,
        bareLines, ratio, kExportRatio, ratio <= kExportRatio ? "met" : "NOT MET");
}

// Counts newline bytes, so a last line without one is not counted; returns -1 when the file cannot
// be opened.
long LineCount(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    long lines = 0;
    for (int c; (c = std::fgetc(file)) != EOF;)
        lines += c == '\n';
    std::fclose(file);
    return lines;
}

// The seven fields both bare export queries select; detail_url is not among them.
constexpr const char* kColumns = "company, contact, telephone, mobile, fax, email, address";

}  // namespace

// Every field comes from n's decimal form, so the same n always gives identical strings; this is
// what lets companies recur across runs. Example: n = 7 gives telephone 020-80000007 and mobile
// 13800000007.
std::array<std::string, 8> SampleCompany(long long n) {
    const std::string number = std::to_string(n);
    return {"http://127.0.0.1:8418/company/" + number + ".html",
            "广州市天河区第" + number + "科技有限公司",
            "张经理" + number,
            "020-" + std::to_string(80000000 + n),
            std::to_string(13800000000LL + n),
            "020-" + std::to_string(60000000 + n),
            "sales" + number + "@example.com",
            "广东省广州市天河区中山大道西" + number + "号"};
}

void ReportScale(int rows, int runs) {
    // mkdtemp replaces the trailing XXXXXX in place, hence the writable data() buffer; on failure
    // nothing was created and the report is skipped silently.
    std::string folder = tarvolin::platform::TempFolder() + "bench-scale-XXXXXX";
    if (!::mkdtemp(folder.data())) return;
    const std::string path = folder + "/harvest.sqlite3";
    const Clock::time_point building = Clock::now();
    if (!BuildStore(path, rows, runs)) {
        std::printf("scale: the store of %d rows could not be built\n", rows);
        std::filesystem::remove_all(folder);
        return;
    }
    std::printf("scale: a store of %d rows in %d runs (%.0f MiB), built in %.1f s\n", rows, runs,
                std::filesystem::file_size(path) / 1048576.0, Seconds(building));

    // Listing the runs with their counts, as `runs` and the history do.
    // Opening checks the whole file's health; every process that reads the store pays it first.
    tarvolin::HarvestStore store;
    // Timed once rather than through MedianOf, since a process opens the store once.
    const Clock::time_point opening = Clock::now();
    store.Open(path);
    std::printf("open the store (its check at open included): %.0f ms\n", Seconds(opening) * 1e3);
    std::size_t listed = 0;
    // listed keeps the size from the last of the five calls.
    const double ours = MedianOf([&] { listed = store.Runs().size(); });
    sqlite3* db = nullptr;
    // A second, read-only connection for the bare queries, held open beside the store's own.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // kept reads the row_count column the trigger maintains; counted below counts each run's rows
    // at query time, which shows what the kept count saves.
    const double kept = MedianOf([&] {
        ReadAll(db,
                "SELECT id, keyword, site, started, ended, outcome, pid, offered, row_count, empty_pages, "
                "reason, (SELECT count(*) FROM failures WHERE run = runs.id) FROM runs ORDER BY id");
    });
    const double counted = MedianOf([&] {
        ReadAll(db,
                "SELECT id, keyword, site, started, ended, outcome, pid, offered, "
                "(SELECT count(*) FROM run_rows WHERE run = runs.id) FROM runs ORDER BY id");
    });
    // The tool runs as its own process, so this time includes its open and the check made there.
    const MeasuredRun cliRuns = RunMeasured({TARVOLIN_CLI, "runs"}, path);
    std::printf(
        "list %zu runs with counts: HarvestStore %.1f ms (goal <= %.0f ms: %s), bare reading the kept "
        "counts %.1f ms (ratio %.2f), bare counting every run's rows %.1f ms; tarvolin-cli runs as a "
        "process %.0f ms\n",
        listed, ours * 1e3, kListGoalSeconds * 1e3, ours <= kListGoalSeconds ? "met" : "NOT MET", kept * 1e3,
        ours / kept, counted * 1e3, cliRuns.seconds * 1e3);

    // One run's rows back into the window's list.
    std::size_t rowsRead = 0;
    // rowsRead is reset inside the timed work so the printed count is one pass's rows, not the
    // total of five passes.
    const double oursRun = MedianOf([&] {
        rowsRead = 0;
        store.ForEachRow(1, [&](const tarvolin::StoredRow&) {
            ++rowsRead;
            return true;
        });
    });
    const double bareRun = MedianOf([&] {
        // The bare read in the same order, position then rowid, over run 1.
        ReadAll(db,
                "SELECT position, rowid, detail_url, company, contact, telephone, mobile, fax, email, "
                "address, harvested FROM run_rows WHERE run = 1 ORDER BY position, rowid");
    });
    std::printf(
        "list a run of %zu rows: HarvestStore %.1f ms, bare SQLite %.1f ms, ratio %.2f (target <= "
        "%.1f: %s)\n",
        rowsRead, oursRun * 1e3, bareRun * 1e3, oursRun / bareRun, kExportRatio,
        oursRun / bareRun <= kExportRatio ? "met" : "NOT MET");
    sqlite3_close_v2(db);

    // Every row, and one row per company, to csv.
    const std::string out = folder + "/all.csv", bareOut = folder + "/bare.csv";
    const std::string all =
        std::string("SELECT ") + kColumns + " FROM run_rows ORDER BY run, position, rowid";
    const auto exportAll = BestOfTwo(
        [&] {
            return RunMeasured({TARVOLIN_CLI, "export", "--all", out}, path);
        },
        [&] {
            return RunMeasured({"/usr/bin/sqlite3", "-csv", path, all}, path, bareOut);
        });
    // Both files' line counts are printed side by side, so a difference between the two exports
    // shows in the report.
    ReportExport("export --all", exportAll, LineCount(out), LineCount(bareOut));
    // The same rule as the export's: a row is left out when its detail page, or its name with its
    // telephone, came before.
    const std::string unique =
        std::string("SELECT ") + kColumns +
        " FROM (SELECT *, row_number() OVER (PARTITION BY detail_url ORDER BY run, position, rowid) AS u, "
        "row_number() OVER (PARTITION BY company, telephone ORDER BY run, position, rowid) AS c, "
        "row_number() OVER (ORDER BY run, position, rowid) AS n FROM run_rows) "
        "WHERE (detail_url = '' OR u = 1) AND (company = '' OR c = 1) ORDER BY n";
    // In the query above, u numbers rows within each detail_url and c within each company and
    // telephone pair, both in run, position, rowid order. A row is kept only when it is first in
    // both groups, with empty values never treated as repeats, and n restores the original order.
    // Example: a later row with a new page but the same company and telephone has c = 2 and is
    // dropped.
    const auto exportUnique = BestOfTwo(
        [&] {
            return RunMeasured({TARVOLIN_CLI, "export", "--all", "--unique", out}, path);
        },
        [&] {
            return RunMeasured({"/usr/bin/sqlite3", "-csv", path, unique}, path, bareOut);
        });
    ReportExport("export --all --unique", exportUnique, LineCount(out), LineCount(bareOut));
    // Removes the store and both csv files.
    std::filesystem::remove_all(folder);
}
