/*
 * Wraps the bundled demo site in an HTTP server whose pre-routing handler, PreRoute, sees every
 * request before the site's own routes do. The test's setters store fault switches, served pages,
 * the search override and the observer under mutex_, and PreRoute reads them afresh for each
 * request, so a change takes effect from the next request on. A held detail request is coordinated
 * through the condition variable changed_: HoldDetail arms it, PreRoute parks the matching request
 * and raises heldArrived_, WaitForHeld waits for that, and Release or the destructor lets it go.
 * ResultPageWith and CompanyLinks build result pages of the site's layout for overrides.
 */
#include "TestSite.h"

#include "CrawlTestSupport.h"
#include "SiteContent.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tarvolin::testing {

using namespace std::chrono_literals;

TestSite::TestSite(demosite::SiteOptions options) : site_(std::move(options)) {
    // Installed before Start, so no request reaches the site's routes without passing PreRoute;
    // Handled answers it here, Unhandled hands it on to the site.
    site_.Http().set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            return PreRoute(request, response);
        });
    site_.Start(0);
}

TestSite::~TestSite() {
    // Release comes before Stop: a handler parked on released_ would otherwise keep its server
    // thread waiting.
    Release();
    site_.Stop();
}

// The third argument 1 overwrites any earlier value, so the last TestSite to call Use wins for the
// whole process.
void TestSite::Use() const {
    ::setenv("TARVOLIN_SITE", Address().c_str(), 1);
}

void TestSite::OverrideSearch(SearchOverride answer) {
    std::lock_guard lock(mutex_);
    override_ = std::move(answer);
}

void TestSite::OnSearch(std::function<void(const SearchRequest&, int)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void TestSite::TrickleSearch(int periodMs) {
    std::lock_guard lock(mutex_);
    tricklePeriodMs_ = periodMs;
}

void TestSite::ServePage(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    // A shared pointer to const lets PreRoute copy the pointer under the lock and send the body
    // after unlocking, while a later ServePage replaces the entry without freeing a body still
    // being sent.
    pages_[path] = std::make_shared<const std::string>(std::move(body));
}

void TestSite::FailPaths(std::set<std::string> paths) {
    std::lock_guard lock(mutex_);
    failing_ = std::move(paths);
}

void TestSite::FailSearchPages(std::set<int> pages) {
    std::lock_guard lock(mutex_);
    failingPages_ = std::move(pages);
}

// Only the two fault sets are cleared; served pages, the override, trickling and a changed layout
// stay.
void TestSite::Heal() {
    std::lock_guard lock(mutex_);
    failing_.clear();
    failingPages_.clear();
}

namespace {

// Sends the request on to an address where nothing listens, so that the fetch fails for want of a
// connection, whatever the client makes of a body cut short.
void CutOff(httplib::Response& response, const httplib::Request& request) {
    response.set_redirect("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + request.path);
}

}  // namespace

void TestSite::ChangeLayout() {
    std::lock_guard lock(mutex_);
    layoutChanged_ = true;
}

// Resetting heldArrived_ and released_ lets one test arm a second hold. The number counts detail
// requests since construction, so HoldDetail(DetailRequests() + 3) holds the third request from
// now on.
void TestSite::HoldDetail(int number) {
    std::lock_guard lock(mutex_);
    holdNumber_ = number;
    heldArrived_ = false;
    released_ = false;
}

void TestSite::Release() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the waiting predicate cannot miss it; the notify may happen after
        // unlocking.
        released_ = true;
    }
    changed_.notify_all();
}

bool TestSite::WaitForHeld(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The predicate is checked first, so a time-out of 0 reports the present state without
    // blocking.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return heldArrived_; });
}

std::vector<TestSite::SearchRequest> TestSite::Searches() {
    std::lock_guard lock(mutex_);
    return searches_;
}

int TestSite::DetailRequests() {
    std::lock_guard lock(mutex_);
    return details_;
}

std::vector<std::string> TestSite::DetailPaths() {
    std::lock_guard lock(mutex_);
    return detailPaths_;
}

int TestSite::MaxDetailsInFlight() {
    std::lock_guard lock(mutex_);
    return maxInFlight_;
}

httplib::Server::HandlerResponse TestSite::PreRoute(const httplib::Request& request,
                                                    httplib::Response& response) {
    if (request.path == "/search/index.php") {
        SearchRequest search{request.get_param_value("terms"),
                             request.has_param("p") ? std::atoi(request.get_param_value("p").c_str()) : 0};
        SearchOverride answer;
        std::function<void(const SearchRequest&, int)> observer;
        int index = 0;
        bool failing = false;
        {
            std::lock_guard lock(mutex_);
            // Every search is recorded, failing ones too, so index counts all arrivals from 0.
            index = static_cast<int>(searches_.size());
            searches_.push_back(search);
            // Copied under the lock so the observer and override run unlocked and may call back
            // into this class without deadlock.
            answer = override_;
            observer = observer_;
            failing = failingPages_.count(search.page) != 0;
        }
        // A failing page wins over the observer, trickling and the override; the observer never
        // sees it.
        if (failing) {
            CutOff(response, request);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (observer) observer(search, index);
        int trickle = 0;
        {
            std::lock_guard lock(mutex_);
            trickle = tricklePeriodMs_;
        }
        if (trickle > 0) {
            // Ends when the client goes away or the server stops.
            response.set_chunked_content_provider(
                "text/html", [trickle](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(trickle));
                    // Returning false ends the chunked body; each call sends a single byte after
                    // sleeping one period.
                    return sink.is_writable() && sink.write("<", 1);
                });
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!answer) return httplib::Server::HandlerResponse::Unhandled;
        std::optional<std::string> page = answer(search, index);
        // An override returning nothing, like no override at all, lets the site answer the search.
        if (!page) return httplib::Server::HandlerResponse::Unhandled;
        response.set_content(*page, "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }
    std::shared_ptr<const std::string> served;
    bool servedFails = false;
    {
        std::lock_guard lock(mutex_);
        if (const auto page = pages_.find(request.path); page != pages_.end()) served = page->second;
        // For a served page failing_ counts here; other company paths are checked below, after
        // counting.
        servedFails = served && failing_.count(request.path) != 0;
    }
    if (servedFails) {
        CutOff(response, request);
        return httplib::Server::HandlerResponse::Handled;
    }
    if (served) {
        response.set_content(*served, "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (request.path.rfind("/company/", 0) == 0) {
        std::unique_lock lock(mutex_);
        // Pre-increment numbers requests from 1, so the default holdNumber_ of 0 never holds one.
        const int number = ++details_;
        detailPaths_.push_back(request.path);
        maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        if (number == holdNumber_) {
            heldArrived_ = true;
            changed_.notify_all();
            // The wait releases the mutex, so other requests keep being counted and WaitForHeld
            // sees heldArrived_; the held request stays counted in inFlight_.
            changed_.wait(lock, [&] { return released_; });
        }
        const bool failing = failing_.count(request.path) != 0;
        const bool changed = layoutChanged_;
        lock.unlock();
        // The brief stay with the lock released keeps a request in flight long enough that two
        // overlapping requests both show in maxInFlight_.
        std::this_thread::sleep_for(3ms);
        lock.lock();
        // Decremented before every way out, the failing one included.
        --inFlight_;
        if (failing) {
            CutOff(response, request);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (changed) {
            response.set_content(
                "<html><body><div class=\"card\"><h2>公司</h2><p>联系我们</p></div></body></html>",
                "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
    }
    // Unserved paths, and company pages with no fault or layout change, fall to the site's own
    // routes.
    return httplib::Server::HandlerResponse::Unhandled;
}

std::string ResultPageWith(int pages, const std::string& total, const std::vector<std::string>& links) {
    std::string page = "<html><head><title>results</title></head><body>\n";
    // Pads with navigation markup until at least 10200 bytes, so the markers always come after
    // more than 10000 bytes.
    while (page.size() < 10200)
        page += "<div class=\"nav\"><a href=\"/category/\">category</a></div>\n";
    if (pages >= 0) {
        page += "<div class=\"page-info\">页次: 1/" + std::to_string(pages) + "&nbsp;&nbsp;总数: " + total +
                "&nbsp;&nbsp;</div>\n";
    }
    for (const std::string& link : links)
        page += "<div class=\"sup-name\"><a href=\"" + link + "\">company</a></div>\n";
    return page + "</body></html>\n";
}

}  // namespace tarvolin::testing

namespace tarvolin::testing {

std::vector<std::string> CompanyLinks(const TestSite& site, int count) {
    std::vector<std::string> links;
    for (int n = 0; n < count; ++n)
        links.push_back(site.Address() + demosite::CompanyPath("灯具", n));
    return links;
}

}  // namespace tarvolin::testing
