// Whole runs against a site that stumbles: every page that fails once is harvested on its retry,
// and Pause and Stop reach a run that is waiting to try again.
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "RunFixture.h"
#include "SiteServer.h"
#include "web/FetchSettings.h"

namespace tarvolin::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Fault { kNone, kBusy, kTooMany, kReset, kBroken };

// The directory site with a fault chosen for each request: what it is asked for, and how often
// that address was asked for before (from 0).
class FlakySite {
public:
    using Chooser = std::function<Fault(const httplib::Request& request, int before)>;

    explicit FlakySite(Chooser choose) : choose_(std::move(choose)) {
        site_.Http().set_pre_routing_handler(
            [this](const httplib::Request& q, httplib::Response& r) { return Answer(q, r); });
        site_.Start(0);
    }
    ~FlakySite() { site_.Stop(); }

    void Use() const { ::setenv("TARVOLIN_SITE", site_.Address().c_str(), 1); }
    int Requests(const std::string& prefix) {
        std::lock_guard lock(mutex_);
        int count = 0;
        for (const auto& [target, times] : seen_)
            count += target.rfind(prefix, 0) == 0 ? times : 0;
        return count;
    }

private:
    httplib::Server::HandlerResponse Answer(const httplib::Request& request, httplib::Response& response) {
        int before = 0;
        {
            std::lock_guard lock(mutex_);
            before = seen_[request.target]++;
        }
        switch (choose_(request, before)) {
            case Fault::kNone:
                return httplib::Server::HandlerResponse::Unhandled;
            case Fault::kBusy:
                response.status = 503;
                response.set_header("Retry-After", "1");
                break;
            case Fault::kTooMany:
                response.status = 429;
                response.set_header("Retry-After", "1");
                break;
            case Fault::kBroken:
                response.status = 500;
                break;
            case Fault::kReset:
                // Half the promised body, then the connection goes.
                response.set_content_provider(2000, "text/html",
                                              [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                                  sink.write(std::string(1000, ' ').data(), 1000);
                                                  return false;
                                              });
                return httplib::Server::HandlerResponse::Handled;
        }
        response.set_content("<html>try again later</html>", "text/html");
        return httplib::Server::HandlerResponse::Handled;
    }

    Chooser choose_;
    demosite::SiteServer site_;
    std::mutex mutex_;
    std::map<std::string, int> seen_;
};

bool IsCompany(const httplib::Request& request) {
    return request.path.rfind("/company/", 0) == 0;
}

class RetryRunTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        SetRetryTiming(Timing(20ms));
    }
    void TearDown() override {
        RunFixture::TearDown();
        SetRetryTiming(RetryTiming());
    }
    static RetryTiming Timing(std::chrono::milliseconds second) {
        RetryTiming timing;
        timing.firstWait = second;
        timing.retryAfterSecond = second;
        return timing;
    }
    // The site the next run uses. It outlives the shared session, whose kept-alive connection
    // would otherwise hold the site's stop; a site replaced in a test has that connection closed.
    FlakySite& Flaky(FlakySite::Chooser choose) {
        if (flaky_) {
            DestroySharedSession();
            CreateSharedSession();
        }
        flaky_ = std::make_unique<FlakySite>(std::move(choose));
        flaky_->Use();
        return *flaky_;
    }

private:
    std::unique_ptr<FlakySite> flaky_;
};

// Every result page and every company page fails once, in turn as a busy server, a rate limit, a
// cut connection and a server error; the run still lists every company, as on a healthy site.
TEST_F(RetryRunTest, EveryPageThatFailsOnceIsHarvested) {
    const std::string keyword = "灯具@pages=2";
    auto faults = std::make_shared<std::atomic<int>>(0);
    FlakySite& flaky = Flaky([faults](const httplib::Request&, int before) {
        if (before > 0) return Fault::kNone;
        static constexpr Fault kTurns[] = {Fault::kBusy, Fault::kTooMany, Fault::kReset, Fault::kBroken};
        return kTurns[(*faults)++ % 4];
    });
    StartAndFinish(keyword);
    EXPECT_EQ(SortedRows(), SiteRows(keyword));
    ASSERT_EQ(controls.BoxTexts().size(), 1u);
    EXPECT_EQ(controls.BoxTexts()[0],
              "搜索完毕！共搜索到：【" + std::to_string(controls.RowCount()) + " 】条数据！！");
    // Each company page twice; the first address twice over (the count and the total), each
    // result page twice.
    const int companies = demosite::CatalogueFor(keyword, {}).total;
    EXPECT_EQ(flaky.Requests("/company/"), 2 * companies);
    EXPECT_EQ(flaky.Requests("/search/"), 3 + 2 * 2);
}

TEST_F(RetryRunTest, RetriesOffLosesTheCompaniesThatFailed) {
    const std::string keyword = "灯具@pages=1";
    FlakySite& flaky = Flaky([](const httplib::Request& q, int before) {
        return IsCompany(q) && before == 0 ? Fault::kBusy : Fault::kNone;
    });
    controls.SetKeyword(U(keyword));
    RunOptions options;
    options.retries = 0;
    ASSERT_EQ(StartSearch(controls, options), StartRefusal::None);
    ASSERT_TRUE(WaitUntil(RunEnded));
    EXPECT_EQ(controls.RowCount(), 0);
    EXPECT_EQ(flaky.Requests("/company/"), demosite::CatalogueFor(keyword, {}).total);
}

// Stop and closing end a run that waits to try a page again, the result page or a company's.
TEST_F(RetryRunTest, StopEndsARetryWaitAtOnce) {
    SetRetryTiming(Timing(30s));
    for (const bool company : {false, true}) {
        SCOPED_TRACE(company ? "company page" : "result page");
        FlakySite& flaky = Flaky([company](const httplib::Request& q, int) {
            return IsCompany(q) == company ? Fault::kBusy : Fault::kNone;
        });
        controls.SetKeyword(U("灯具@pages=1"));
        StartSearch(controls);
        ASSERT_TRUE(WaitUntil([&] { return flaky.Requests(company ? "/company/" : "/search/") == 1; }));
        std::this_thread::sleep_for(150ms);  // into the wait
        const Clock::time_point stop = Clock::now();
        StopSearch(controls);
        EXPECT_TRUE(WaitUntil(RunEnded, 1s));
        EXPECT_LT(Clock::now() - stop, 1s);
    }
}

// Paused time does not count towards the wait: the retry comes only once the rest of the wait has
// passed after Continue.
TEST_F(RetryRunTest, PauseHoldsARetryWaitWithoutUsingItUp) {
    constexpr auto kWait = 600ms;
    SetRetryTiming(Timing(kWait));
    auto failed = std::make_shared<std::atomic<bool>>(false);
    FlakySite& flaky = Flaky([failed](const httplib::Request& q, int) {
        return IsCompany(q) && !failed->exchange(true) ? Fault::kBusy : Fault::kNone;
    });
    controls.SetKeyword(U("灯具@pages=1"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil([&] { return flaky.Requests("/company/") == 1; }));
    std::this_thread::sleep_for(150ms);  // into the wait
    PauseWorkers(controls);
    std::this_thread::sleep_for(2 * kWait);
    EXPECT_EQ(flaky.Requests("/company/"), 1);
    const Clock::time_point resumed = Clock::now();
    ResumeWorkers(controls);
    // The turn is held during the wait: the next request is the retry.
    ASSERT_TRUE(WaitUntil([&] { return flaky.Requests("/company/") >= 2; }));
    // About 450 ms of the wait were left.
    EXPECT_GT(Clock::now() - resumed, 300ms);
    ASSERT_TRUE(WaitUntil(RunEnded));
    EXPECT_GT(controls.RowCount(), 0);
}

}  // namespace
}  // namespace tarvolin::testing
