// A whole search run of 20 result pages of 25 companies against the bundled site on loopback,
// against the floor a bare libcurl loop sets: the same pages fetched serially on one connection,
// plus the 200 ms every result page waits for its workers. Then one result page of 10,000 links,
// whose time per detail page is set against the normal run's. Last, the normal run again on a
// site whose every company page answers 503 once, set against the floor plus the backoff the
// retries must wait.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "BareCrawlFloor.h"
#include "SiteContent.h"
#include "SiteServer.h"
#include "crawl/RunRecording.h"
#include "crawl/StartSearch.h"
#include "platform/ProcessAffinity.h"
#include "shell/MemoryControls.h"
#include "shell/RunState.h"
#include "web/FetchPage.h"
#include "web/FetchSettings.h"

namespace {

constexpr int kPages = 20;
constexpr int kCompanies = kPages * demosite::kCompaniesPerPage;
const std::string kKeyword = "灯具@total=500";

demosite::SiteServer* site = nullptr;
double runSeconds = 0;
int runRows = 0;
double floorSeconds = 0;
double wideSeconds = 0;
int wideRows = 0;

double flakySeconds = 0;
int flakyRows = 0;
// The first wait before a retry during the flaky run (no jitter), and whether the site fails each
// company page once.
constexpr auto kFlakyWait = std::chrono::milliseconds(10);
std::atomic<bool> flaky{false};
std::mutex flakyMutex;
std::set<std::string> failedOnce;

constexpr int kWideLinks = 10000;
const std::string kWideKeyword = "宽页";

// One result page with kWideLinks links to companies of the site.
std::string WidePage(const std::string& origin) {
    std::string page = "<html><body>\n";
    while (page.size() < 10200)
        page += "<div class=\"nav\"><a href=\"/category/\">category</a></div>\n";
    page += "<div>页次: 1/1&nbsp;&nbsp;总数: " + std::to_string(kWideLinks) + "&nbsp;&nbsp;</div>\n";
    for (int n = 0; n < kWideLinks; ++n) {
        page += "<div class=\"sup-name\"><a href=\"" + origin + demosite::CompanyPath("灯具", n) +
                "\">company</a></div>\n";
    }
    return page + "</body></html>\n";
}

void BareCurlLoop(benchmark::State& state) {
    for (auto _ : state) {
        const benchfloor::Floor floor = benchfloor::BareCrawlFloor(site->Address(), kKeyword, kPages);
        floorSeconds = floor.seconds;
        if (floor.details != kCompanies) state.SkipWithError("the loop did not fetch every company");
    }
}

// One whole run of the keyword through the core; its seconds and the rows it listed.
std::pair<double, int> TimedRun(const std::string& keyword) {
    tarvolin::MemoryControls controls;
    controls.SetKeyword(tarvolin::Utf8Text(keyword));
    controls.SetAutoExportItem(tarvolin::Utf8Text("默认不自动导出"));
    const auto started = std::chrono::steady_clock::now();
    tarvolin::StartSearch(controls);
    for (;;) {
        const tarvolin::WorkerHandle search = tarvolin::RunState::Instance().searchThread;
        if (!tarvolin::SearchUnderWay() && search && search->Finished()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
            controls.RowCount()};
}

void SearchRun(benchmark::State& state) {
    for (auto _ : state) {
        const auto [seconds, rows] = TimedRun(kKeyword);
        runSeconds = seconds;
        runRows = rows;
        state.counters["rows"] = rows;
        if (rows < kCompanies * 9 / 10) state.SkipWithError("the run missed companies");
    }
}

void WideRun(benchmark::State& state) {
    for (auto _ : state) {
        std::tie(wideSeconds, wideRows) = TimedRun(kWideKeyword);
        state.counters["rows"] = wideRows;
        if (wideRows < kWideLinks * 9 / 10) state.SkipWithError("the run missed companies");
    }
}

void FlakyRun(benchmark::State& state) {
    tarvolin::RetryTiming timing;
    timing.firstWait = kFlakyWait;
    timing.jitter = 0;
    tarvolin::SetRetryTiming(timing);
    flaky = true;
    for (auto _ : state) {
        std::tie(flakySeconds, flakyRows) = TimedRun(kKeyword);
        state.counters["rows"] = flakyRows;
        // Every page fails once: the retries must bring back every company the healthy run found.
        if (flakyRows < runRows) state.SkipWithError("the retries lost companies");
    }
    flaky = false;
    tarvolin::SetRetryTiming(tarvolin::RetryTiming());
}

BENCHMARK(BareCurlLoop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SearchRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WideRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FlakyRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The run pins the process to one processor at its start; the baseline runs under the same.
    tarvolin::platform::RestrictProcessToFirstProcessor();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    demosite::SiteServer server;
    if (!server.Start(0)) return 1;
    site = &server;
    const std::string wide = WidePage(server.Address());
    server.Http().set_pre_routing_handler(
        [&wide](const httplib::Request& request, httplib::Response& response) {
            if (flaky && request.path.rfind("/company/", 0) == 0) {
                std::lock_guard lock(flakyMutex);
                if (failedOnce.insert(request.path).second) {
                    response.status = 503;
                    response.set_content("busy", "text/html");
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            if (request.path != "/search/index.php" || request.get_param_value("terms") != kWideKeyword)
                return httplib::Server::HandlerResponse::Unhandled;
            response.set_content(wide, "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });
    ::setenv("TARVOLIN_SITE", server.Address().c_str(), 1);
    tarvolin::CreateSharedSession();
    // The runs store their rows, as the program's do.
    const std::filesystem::path storeFolder =
        std::filesystem::temp_directory_path() / ("tarvolin-bench-crawl-" + std::to_string(::getpid()));
    auto store = std::make_shared<tarvolin::HarvestStore>();
    if (store->Open((storeFolder / "harvest.sqlite3").string()).kind != tarvolin::StoreOpening::Ok) return 1;
    tarvolin::SetHarvestStore(store);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double waits = kPages * 0.2;
    if (runSeconds > 0 && floorSeconds > 0) {
        std::printf("search run %.3f s, bare libcurl floor %.3f s: ratio %.3f (target at most 1.2)\n",
                    runSeconds, floorSeconds, runSeconds / floorSeconds);
        std::printf("time per detail page beyond the 200 ms page waits: run %.2f ms, floor %.2f ms\n",
                    (runSeconds - waits) * 1000 / kCompanies, (floorSeconds - waits) * 1000 / kCompanies);
    }
    // On normal pages the detail pages are fetched within the 200 ms page waits, so their own cost
    // hides there; the wide page shows it, set against a bare libcurl fetch of a detail page.
    if (wideSeconds > 0 && floorSeconds > 0) {
        const double bare = (floorSeconds - waits) * 1000 / kCompanies;
        const double perWide = (wideSeconds - 0.2) * 1000 / wideRows;
        std::printf("one page of %d links: %.2f ms per detail page, bare libcurl %.2f ms: ratio %.2f\n",
                    kWideLinks, perWide, bare, perWide / bare);
    }
    if (flakySeconds > 0 && floorSeconds > 0) {
        const double backoff = kCompanies * std::chrono::duration<double>(kFlakyWait).count();
        std::printf(
            "every company page failing once: run %.3f s, floor %.3f s + backoff %.3f s: ratio %.3f\n",
            flakySeconds, floorSeconds, backoff, flakySeconds / (floorSeconds + backoff));
    }
    tarvolin::SetHarvestStore(nullptr);
    store.reset();
    std::filesystem::remove_all(storeFolder);
    tarvolin::DestroySharedSession();
    server.Stop();
    curl_global_cleanup();
    return 0;
}
