// The pages of a run that failed, and the pages that answered without company data.
#include <string_view>

#include "store/HarvestStore.h"
#include "store/StoreState.h"

namespace tarvolin {

using store::Sql;
using store::StatementUse;

namespace {

// These texts are in every store file (and in the schema's check of the column).
std::string_view KindText(PageKind kind) {
    return kind == PageKind::Result ? "result" : "company";
}

// Any text other than "result" reads as Company, so an unexpected stored kind becomes a company
// page rather than an error.
PageKind KindFromText(std::string_view text) {
    return text == "result" ? PageKind::Result : PageKind::Company;
}

// Steps a write that was bound by the caller; false with LastError on failure.
bool StepWrite(store::StoreState& state, StatementUse& use, const std::string& doing) {
    // A write yields no rows, so anything but SQLITE_DONE, SQLITE_ROW included, goes to FailSql,
    // and its result is what the caller gets.
    return use.Step() == SQLITE_DONE ? true : state.FailSql(doing);
}

}  // namespace

// The address is converted to UTF-8 before the mutex is taken, so other workers do not wait on the
// conversion.
bool HarvestStore::RecordFailure(RunId run, PageKind kind, int position, const Text& url,
                                 const std::string& reason, int attempts) {
    if (!state_) return false;
    const std::string urlUtf8 = TextToUtf8(url);
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    sqlite3_stmt* statement = state_->Statement(Sql::RecordFailure);
    if (!statement) return false;
    StatementUse use(statement);
    use.Bind(1, run);
    use.Bind(2, KindText(kind));
    use.Bind(3, std::int64_t{position});
    use.Bind(4, urlUtf8);
    use.Bind(5, reason);
    use.Bind(6, std::int64_t{attempts});
    // Failures reads this count back as milliseconds, so the two must keep the same unit.
    use.Bind(7, store::StoreNow().time_since_epoch().count());
    return StepWrite(*state_, use, "recording a failed page of run " + std::to_string(run));
}

// A failure is matched by run, kind and address, not by position. The number of rows changed is
// not checked, so true does not say whether a failure was there.
bool HarvestStore::ClearFailure(RunId run, PageKind kind, const Text& url) {
    if (!state_) return false;
    const std::string urlUtf8 = TextToUtf8(url);
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    sqlite3_stmt* statement = state_->Statement(Sql::ClearFailure);
    if (!statement) return false;
    StatementUse use(statement);
    use.Bind(1, run);
    use.Bind(2, KindText(kind));
    use.Bind(3, urlUtf8);
    return StepWrite(*state_, use, "clearing a failed page of run " + std::to_string(run));
}

// Only the run is bound. As with ClearFailure, true does not show that a run row was changed.
bool HarvestStore::CountEmptyPage(RunId run) {
    if (!state_) return false;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanWrite()) return false;
    sqlite3_stmt* statement = state_->Statement(Sql::CountEmptyPage);
    if (!statement) return false;
    StatementUse use(statement);
    use.Bind(1, run);
    return StepWrite(*state_, use, "counting a page of run " + std::to_string(run));
}

// std::nullopt means the store failed. A run with no failed pages gives an empty vector, so
// callers can tell the two apart.
std::optional<std::vector<FailedPage>> HarvestStore::Failures(RunId run) {
    if (!state_) return std::nullopt;
    std::lock_guard guard(state_->mutex);
    if (!state_->CanRead()) return std::nullopt;
    sqlite3_stmt* statement = state_->Statement(Sql::Failures);
    if (!statement) return std::nullopt;
    StatementUse use(statement);
    use.Bind(1, run);
    std::vector<FailedPage> pages;
    int code = SQLITE_ROW;
    // The loop stops at the first code other than SQLITE_ROW. Only SQLITE_DONE means every row was
    // read.
    while ((code = use.Step()) == SQLITE_ROW) {
        FailedPage& page = pages.emplace_back();
        page.kind = KindFromText(use.Text(store::kFailureKind));
        page.position = static_cast<int>(use.Int(store::kFailurePosition));
        page.urlUtf8 = use.Text(store::kFailureUrl);
        page.reason = use.Text(store::kFailureReason);
        page.attempts = static_cast<int>(use.Int(store::kFailureAttempts));
        page.failed = StoreTime(std::chrono::milliseconds(use.Int(store::kFailureTime)));
    }
    // A step error partway through discards the pages already gathered instead of returning a
    // partial list.
    if (code != SQLITE_DONE) {
        state_->FailSql("reading the failed pages of run " + std::to_string(run));
        return std::nullopt;
    }
    return pages;
}

}  // namespace tarvolin
