/*
 * Shared helpers that reach the harvest store at its default path, look up a run and parse run
 * ids. Every failure is told on standard error through Terminal, and callers get null or nothing
 * back. OpenExistingStore checks that the file exists and then defers to OpenStore, which opens
 * the store and reports what that came to.
 */
#include "cli/StoreAccess.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "cli/Terminal.h"
#include "crawl/StoreTexts.h"
#include "crawl/StoredRuns.h"

namespace tarvolin::cli {

std::shared_ptr<HarvestStore> OpenStore(bool required, StoreUse use) {
    auto store = std::make_shared<HarvestStore>();
    const std::string path = HarvestStore::DefaultPath();
    const StoreOpening opening = store->Open(path, use);
    const Text told = StoreOpeningText(opening);
    // The opening's outcome is told whenever StoreOpeningText has words for it, even when the
    // store opened.
    if (!told.empty()) Terminal::Instance().Line(TextToUtf8(told));
    if (opening.kind != StoreOpening::Failed) return store;
    if (required)
        Terminal::Instance().Line("tarvolin-cli: the harvest store " + path +
                                  " cannot be opened: " + opening.detail);
    // When not required, the store object is returned even after a failed opening and the caller
    // goes on with it; when required, the caller gets null after the error line.
    return required ? nullptr : store;
}

std::shared_ptr<HarvestStore> OpenExistingStore(bool* missing, StoreUse use) {
    const std::string path = HarvestStore::DefaultPath();
    struct stat info {};
    // Only ENOENT counts as missing, and lstat means a dangling link at the path is not missing.
    // Any other lstat error falls through to OpenStore, which tells the failure.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        Terminal::Instance().Line("tarvolin-cli: there is no harvest store at " + path +
                                  " (nothing has been harvested yet)");
        if (missing) *missing = true;
        return nullptr;
    }
    return OpenStore(true, use);
}

std::optional<RunRecord> FindRun(HarvestStore& store, RunId run) {
    bool unreadable = false;
    // The unreadable flag separates a failed read from a run that is simply absent, so each gets
    // its own message.
    if (std::optional<RunRecord> record = StoredRun(store, run, &unreadable)) return record;
    if (unreadable)
        Terminal::Instance().Line("tarvolin-cli: the runs cannot be read: " + store.LastError());
    else
        Terminal::Instance().Line("tarvolin-cli: there is no run " + std::to_string(run) +
                                  " in the harvest store");
    return std::nullopt;
}

std::optional<RunId> ParseRunId(const std::string& text) {
    RunId run = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), run);
    // Accepts only a whole decimal number above zero: "12" gives 12, while "", "12x", "+5", "-3",
    // "0" and values too big for RunId give nothing.
    if (error != std::errc() || end != text.data() + text.size() || run <= 0) return std::nullopt;
    return run;
}

}  // namespace tarvolin::cli
