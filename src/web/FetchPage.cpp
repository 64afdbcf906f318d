#include "web/FetchPage.h"

#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "platform/MemoryPages.h"
#include "platform/ThreadControl.h"
#include "web/FetchSettings.h"
#include "web/RetryRules.h"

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
    FetchFailure lastFailure;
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
    return LastFetchFailureInFull().reason;
}

FetchFailure LastFetchFailureInFull() {
    std::lock_guard lock(TheShared().mutex);
    return TheShared().lastFailure;
}

HttpSession* SharedSession() {
    return Current().get();
}

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

thread_local FetchReport lastReport;

constexpr std::size_t kLargePageBytes = 4 * 1024 * 1024;

// What one exchange came to.
struct Exchange {
    Text page;
    std::size_t bytes = 0;  // of the body as it came
    int status = 0;
    std::string failure;  // also when the body was cut short
    platform::InetFailure kind = platform::InetFailure::kNone;
    std::optional<std::chrono::seconds> retryAfter;
};

// The server's own time, from its Date header, when it gave one that reads.
std::chrono::sys_seconds ServerNow(HttpSession& session) {
    const auto date = ParseHttpDate(session.GetResponseHeader(Text::FromBytes("Date")).view());
    return date ? *date : std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

Exchange ExchangeOnce(HttpSession& session, const Text& url) {
    Exchange result;
    const bool sent = session.Get(url);
    // The shared reason keeps its meaning: why no answer came at all.
    std::string failure = sent ? platform::InetLastFailure() : "无法打开地址 " + TextToUtf8(url);
    {
        std::lock_guard lock(TheShared().mutex);
        TheShared().lastFailure = {
            failure, sent && platform::InetLastFailureKind() == platform::InetFailure::kConnect};
    }
    if (!sent) {
        result.failure = std::move(failure);
        result.kind = platform::InetFailure::kOther;
        return result;
    }
    result.status = session.ResponseStatus();
    if (IsTransientStatus(result.status)) {
        const Text value = session.GetResponseHeader(Text::FromBytes("Retry-After"));
        if (!value.empty()) result.retryAfter = RetryAfterWait(value.view(), ServerNow(session));
    }
    // Nobody reads a fetched body again, and a page can be large: only the Text is kept.
    result.page = session.TakeBodyText(result.bytes);
    result.failure = platform::InetLastFailure();
    result.kind = platform::InetLastFailureKind();
    return result;
}

double Spread() {
    thread_local std::minstd_rand random(std::random_device{}());
    return std::uniform_real_distribution<double>(-1.0, 1.0)(random);
}

// How long to wait before retry number retry; nothing when the server asks for longer than we
// wait, with the reason in refusal.
std::optional<milliseconds> WaitBefore(int retry, const Exchange& exchange, const RetryTiming& timing,
                                       std::string& refusal) {
    if (!exchange.retryAfter) return BackoffWait(retry, timing, Spread());
    const std::chrono::seconds asked = *exchange.retryAfter;
    if (asked.count() > timing.maxWaitSeconds) {
        refusal = "服务器要求 " + std::to_string(asked.count()) + " 秒后再试，超过了 " +
                  std::to_string(timing.maxWaitSeconds) + " 秒的上限";
        return std::nullopt;
    }
    return timing.retryAfterSecond * asked.count();
}

}  // namespace

FetchReport LastFetchReport() {
    return lastReport;
}

Text FetchPage(const Text& url) {
    const Clock::time_point start = Clock::now();
    lastReport = FetchReport{};
    const std::shared_ptr<HttpSession> session = Current();
    if (!session) {
        lastReport.failure = "没有网络会话";
        return {};
    }
    const FetchSettings settings = CurrentFetchSettings();
    std::lock_guard exchange(TheShared().exchange);
    Exchange last;
    for (int attempt = 0;; ++attempt) {
        last = Exchange{};  // a page given up is not kept beside the next
        last = ExchangeOnce(*session, url);
        lastReport.attempts = attempt + 1;
        if (attempt >= settings.retries || !IsTransient(last.status, last.kind) || platform::StopRequested())
            break;
        std::string refusal;
        const std::optional<milliseconds> wait = WaitBefore(attempt, last, settings.timing, refusal);
        if (!wait) {
            last.failure = std::move(refusal);
            break;
        }
        const Clock::time_point waitStart = Clock::now();
        const bool goOn = settings.waiter(*wait);
        lastReport.waited += std::chrono::duration_cast<milliseconds>(Clock::now() - waitStart);
        if (!goOn) break;
    }
    // A large page leaves free memory behind it (the pieces it was received and decoded in); it
    // goes back before the page is matched, which needs room of its own.
    if (last.bytes >= kLargePageBytes) platform::ReturnFreeMemory();
    lastReport.status = last.status;
    lastReport.failure = std::move(last.failure);
    lastReport.bytes = last.bytes;
    lastReport.elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    if (settings.observer) settings.observer(TextToUtf8(url), lastReport);
    return std::move(last.page);
}

}  // namespace tarvolin
