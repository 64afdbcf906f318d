// tarvolin-cli measured as whole processes, each against a baseline measured in the same run:
//   start-up of `tarvolin-cli --help` against a bare C++ program (median of runs);
//   a 20-page search run against a bare libcurl loop over the same pages (plus the 200 ms each
//   result page waits for its workers), as the crawl bench sets its floor;
//   a 100,000-row export from the store against bare libxlsxwriter writing the same strings, in
//   time and in peak memory (set against a 10,000-row export: rows streamed keep it flat).
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BareCrawlFloor.h"
#include "MeasuredRun.h"
#include "SiteContent.h"
#include "SiteServer.h"
#include "store/HarvestStore.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartups = 21;
constexpr int kPages = 20;
constexpr int kCompanies = kPages * demosite::kCompaniesPerPage;
const std::string kKeyword = "灯具@total=500";

using Measured = MeasuredRun;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianStartup(const std::vector<std::string>& argv) {
    std::vector<double> seconds;
    for (int i = 0; i < kStartups; ++i)
        seconds.push_back(RunMeasured(argv).seconds);
    return Median(seconds);
}

double BareCurlFloor(const demosite::SiteServer& site) {
    return benchfloor::BareCrawlFloor(site.Address(), kKeyword, kPages).seconds;
}

// A store with one run of rows, filled in one transaction by SQLite's own shell (the store
// commits row by row, which is what a harvest needs and a bench set-up does not).
bool FillStore(const std::string& path, int rows) {
    {
        tarvolin::HarvestStore store;
        if (store.Open(path).kind != tarvolin::StoreOpening::Ok) return false;
        const tarvolin::RunId run = store.BeginRun(tarvolin::Utf8Text("灯具"), "http://127.0.0.1");
        if (run != 1 || !store.EndRun(run, tarvolin::RunOutcome::Finished)) return false;
    }
    const std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
        ") INSERT INTO run_rows (run, position, detail_url, company, contact, telephone, mobile, fax, email, "
        "address, harvested) SELECT 1, i, 'http://127.0.0.1/company/' || i || '.html', "
        "'东莞市金泰灯具有限公司' || i, "
        "'黄超 经理', '0769-13316249', '18951098055', '0769-03023511', 'sales' || i || '@sina.com', "
        "'广东省东莞市塘厦镇建设路66号', 0 FROM n;";
    const Measured filled = RunMeasured({"/usr/bin/sqlite3", path, sql});
    return filled.code == 0;
}

// The baseline writer as a child process: the same strings through libxlsxwriter, rows streamed.
Measured BareXlsx(const std::string& path, int rows) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        const char* headers[] = {"公司名", "联系人", "电话", "手机", "传真", "邮件", "地址"};
        for (int c = 0; c < 7; ++c)
            worksheet_write_string(sheet, 0, c, headers[c], nullptr);
        for (int i = 1; i <= rows; ++i) {
            const std::string number = std::to_string(i);
            const std::string cells[] = {"东莞市金泰灯具有限公司" + number,
                                         "黄超 经理",
                                         "0769-13316249",
                                         "18951098055",
                                         "0769-03023511",
                                         "sales" + number + "@sina.com",
                                         "广东省东莞市塘厦镇建设路66号"};
            for (int c = 0; c < 7; ++c)
                worksheet_write_string(sheet, i, c, cells[c].c_str(), nullptr);
        }
        ::_exit(workbook_close(book) == LXW_NO_ERROR ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    return {std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvolin-bench-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    const double bare = MedianStartup({BARE_PROGRAM});
    const double cli = MedianStartup({TARVOLIN_CLI, "--help"});
    std::printf(
        "start-up: tarvolin-cli --help %.2f ms, bare C++ program %.2f ms: ratio %.2f (target at most 3)\n",
        cli * 1000, bare * 1000, cli / bare);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        demosite::SiteServer site;
        if (!site.Start(0)) return 1;
        const double floor = BareCurlFloor(site);
        const Measured run =
            RunMeasured({TARVOLIN_CLI, "search", kKeyword, "--site", site.Address(), "--quiet"},
                        (folder / "run.sqlite3").string());
        std::printf(
            "20-page search: tarvolin-cli %.3f s (exit %d), bare libcurl floor %.3f s: ratio %.3f "
            "(target at most 1.2)\n",
            run.seconds, run.code, floor, run.seconds / floor);
        site.Stop();
    }
    curl_global_cleanup();

    for (const int rows : {10000, 100000}) {
        const std::string store = (folder / ("export-" + std::to_string(rows) + ".sqlite3")).string();
        if (!FillStore(store, rows)) {
            std::printf("export: the store of %d rows could not be made\n", rows);
            continue;
        }
        const Measured baseline = BareXlsx((folder / "bare.xlsx").string(), rows);
        const Measured xlsx =
            RunMeasured({TARVOLIN_CLI, "export", "1", (folder / "rows.xlsx").string()}, store);
        const Measured csv =
            RunMeasured({TARVOLIN_CLI, "export", "1", (folder / "rows.csv").string()}, store);
        std::printf(
            "export of %d rows: xlsx %.3f s %ld kB peak (exit %d), csv %.3f s %ld kB peak; bare "
            "libxlsxwriter %.3f s %ld kB peak: time ratio %.2f (target at most 1.5)\n",
            rows, xlsx.seconds, xlsx.peakKb, xlsx.code, csv.seconds, csv.peakKb, baseline.seconds,
            baseline.peakKb, xlsx.seconds / baseline.seconds);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
