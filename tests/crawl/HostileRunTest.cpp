// Whole runs against sites that misbehave: no crash, Stop honoured at once, nothing frozen.
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "RunFixture.h"
#include "crawl/WorkerLaunch.h"

namespace tarvolin::testing {
namespace {

using namespace std::chrono_literals;
using HostileRunTest = RunFixture;

int LiveThreads() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

std::chrono::microseconds ProcessCpuTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto time = [](const timeval& t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

bool AllFinished(const std::vector<WorkerHandle>& threads) {
    for (const WorkerHandle& thread : threads) {
        if (!thread->Finished()) return false;
    }
    return true;
}

// A search page that never ends (one byte now and then restarts every idle clock): Stop acts
// although no worker is listed, and ends the transfer at once.
TEST_F(HostileRunTest, StopEndsARunWhoseResultPageTrickles) {
    site.TrickleSearch(20);
    controls.SetKeyword(U("慢页"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil([&] { return !site.Searches().empty(); }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(RunState::Instance().WorkerCount(), 0);
    EXPECT_TRUE(SearchThreadAlive());
    const WorkerHandle search = SearchThread();

    StopSearch(controls);
    EXPECT_TRUE(WaitUntil([&] { return search->Finished(); }, 2s));
    EXPECT_FALSE(SearchThreadAlive());
    EXPECT_EQ(site.Searches().size(), 1u);
    EXPECT_TRUE(controls.BoxTexts().empty());
}

// The request deadline ends the trickling request, which is not tried again; the run then ends
// by itself as a failed run that says why, never as a keyword without results.
TEST_F(HostileRunTest, TheRequestDeadlineEndsATricklingSearch) {
    SharedSession()->SetRequestDeadline(300);
    site.TrickleSearch(20);
    StartAndFinish("慢页");
    EXPECT_EQ(site.Searches().size(), 1u);
    ASSERT_EQ(controls.BoxTexts().size(), 1u);
    EXPECT_TRUE(controls.BoxTexts().front().starts_with("无法获取搜索结果页"));
    EXPECT_NE(controls.BoxTexts().front().find("超时"), std::string::npos);
}

// A result page of 10,000 links: every link is a listed worker that Pause, Continue and Stop reach,
// yet only a handful of threads live at once, and waiting workers cost no processor time.
TEST_F(HostileRunTest, TenThousandLinksOnOnePage) {
    constexpr int kLinks = 10000;
    const std::string page = ResultPageWith(1, std::to_string(kLinks), CompanyLinks(site, kLinks));
    site.OverrideSearch(
        [page](const TestSite::SearchRequest&, int) { return std::optional<std::string>(page); });
    const int threadsBefore = LiveThreads();
    controls.SetKeyword(U("灯具"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil([&] { return controls.RowCount() >= 20; }));
    EXPECT_EQ(RunState::Instance().WorkerCount(), kLinks);
    EXPECT_LE(LiveThreads() - threadsBefore, WorkerLaunch::kLiveWorkers + 8);

    PauseWorkers(controls);
    std::this_thread::sleep_for(100ms);  // the worker inside its fetch reaches its next safe point
    const int rowsPaused = controls.RowCount();
    const auto cpuBefore = ProcessCpuTime();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(ProcessCpuTime() - cpuBefore, 100ms) << "paused workers must not spin";
    EXPECT_EQ(controls.RowCount(), rowsPaused);

    ResumeWorkers(controls);
    ASSERT_TRUE(WaitUntil([&] { return controls.RowCount() >= rowsPaused + 20; }));
    const std::vector<WorkerHandle> workers = RunState::Instance().WorkersSnapshot();
    const WorkerHandle search = SearchThread();
    StopSearch(controls);
    EXPECT_TRUE(WaitUntil([&] { return search->Finished() && AllFinished(workers); }, 2s));
    EXPECT_EQ(RunState::Instance().WorkerCount(), 0);
    EXPECT_LT(controls.RowCount(), kLinks);
}

// A site that announces two billion pages is walked page by page like any other, and stopped.
TEST_F(HostileRunTest, TwoBillionPagesAreWalkedAndStopped) {
    const std::string page = ResultPageWith(2000000000, "50000000000", CompanyLinks(site, 2));
    site.OverrideSearch(
        [page](const TestSite::SearchRequest&, int) { return std::optional<std::string>(page); });
    controls.SetKeyword(U("灯具"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil([&] { return site.Searches().size() >= 5; }));
    EXPECT_EQ(controls.Panel(1), "搜索结果：50000000000条");
    const WorkerHandle search = SearchThread();
    StopSearch(controls);
    EXPECT_TRUE(WaitUntil([&] { return search->Finished(); }, 2s));
    EXPECT_GE(controls.RowCount(), 4);
}

// A detail page made of megabytes of blocks that lack their last contact blocks gives the row of
// its first block, quickly enough that the run goes on to the next company.
TEST_F(HostileRunTest, MegabytesOfPartialBlocksGiveTheFirstRowQuickly) {
    const std::string almost =
        "<div class=\"mp4\"><b>公司</b><br><br><span class=\"mtext\">联系人</span><br><br></div>\n"
        "<div class=\"mp5\"><ul><li class=\"mp6\">电话：</li><li class=\"mp7\">1</li></ul>\n"
        "<ul><li class=\"mp6\">手机：</li><li class=\"mp7\">2</li></ul>\n";
    std::string page;
    while (page.size() < 8 * 1024 * 1024)
        page += almost;
    site.ServePage("/near.html", std::move(page));
    std::vector<std::string> links = {site.Address() + "/near.html"};
    for (const std::string& link : CompanyLinks(site, 2))
        links.push_back(link);
    site.OverrideSearch([links](const TestSite::SearchRequest&, int) {
        return std::optional<std::string>(ResultPageWith(1, "3", links));
    });
    StartAndFinish("灯具");
    ASSERT_EQ(controls.RowCount(), 3);
    EXPECT_EQ(controls.Utf8Rows()[0], (std::vector<std::string>{"公司", "联系人", "1", "2", "", "", ""}));
    EXPECT_EQ(site.DetailRequests(), 2);
}

}  // namespace
}  // namespace tarvolin::testing
