#include "web/FetchPage.h"

#include <memory>
#include <mutex>

namespace tarvolin {

namespace {

// A fetch holds its own reference, so destroying the shared session at exit while a background
// thread is still inside FetchPage frees the session only when that fetch returns.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<HttpSession> session;
    // The session holds one exchange at a time. Callers already take turns, but a thread of a
    // stopped run may still be leaving its transfer when a new run's first fetch begins.
    std::mutex exchange;
    // Written under exchange, read under mutex.
    std::string lastFailure;
};

Shared& TheShared() {
    static Shared* shared = new Shared();  // threads still fetching at exit may outlive statics
    return *shared;
}

std::shared_ptr<HttpSession> Current() {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    return shared.session;
}

}  // namespace

void CreateSharedSession() {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.mutex);
    if (!shared.session) shared.session = std::make_shared<HttpSession>();
}

void DestroySharedSession() {
    std::shared_ptr<HttpSession> released;
    {
        Shared& shared = TheShared();
        std::lock_guard lock(shared.mutex);
        released.swap(shared.session);
    }
    // Destroyed here, outside the lock, unless a fetch still holds it.
}

std::string LastFetchFailure() {
    std::lock_guard lock(TheShared().mutex);
    return TheShared().lastFailure;
}

HttpSession* SharedSession() {
    return Current().get();
}

namespace {
thread_local FetchReport lastReport;
}  // namespace

FetchReport LastFetchReport() {
    return lastReport;
}

Text FetchPage(const Text& url) {
    lastReport = FetchReport{};
    const std::shared_ptr<HttpSession> session = Current();
    if (!session) {
        lastReport.failure = "没有网络会话";
        return {};
    }
    std::lock_guard exchange(TheShared().exchange);
    const bool sent = session->Get(url);
    std::string failure = sent ? platform::InetLastFailure() : "无法打开地址 " + TextToUtf8(url);
    {
        std::lock_guard lock(TheShared().mutex);
        TheShared().lastFailure = failure;
    }
    lastReport.attempts = 1;
    lastReport.failure = std::move(failure);

    if (!sent) return {};
    Text page = session->ReadBodyText(0);
    // Nobody reads a fetched body again, and a page can be large: only the Text is kept.
    session->ReleaseBody();
    return page;
}

}  // namespace tarvolin
