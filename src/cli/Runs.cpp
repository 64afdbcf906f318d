/*
 * Implements the "runs" subcommand. It opens the existing store without ever creating one, reads
 * every run record and prints one tab-separated line per run to standard output. Errors go to
 * standard error through Terminal.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "cli/StoreAccess.h"
#include "cli/Terminal.h"
#include "crawl/StoredRuns.h"
#include "export/SafeCells.h"

namespace tarvolin::cli {

namespace {

class Runs : public Command {
public:
    std::string Name() const override { return "runs"; }
    std::string Description() const override {
        return "List the stored runs: id, start, keyword, outcome, rows, failed pages (tab-separated)";
    }
    void Define(CLI::App&) override {}
    int Execute() override {
        // No store yet is no run yet; a store that cannot be opened is an error.
        bool missing = false;
        const std::shared_ptr<HarvestStore> store = OpenExistingStore(&missing);
        // A missing store file means nothing has run yet, which is success with no lines; any
        // other null store is kFailed.
        if (!store) return missing ? kDone : kFailed;
        const std::optional<std::vector<RunRecord>> runs = store->ReadRuns();
        if (!runs) {
            Terminal::Instance().Line("tarvolin-cli: the runs cannot be read: " + store->LastError());
            return kFailed;
        }
        for (const RunRecord& run : *runs) {
            // Prints id, local start time, keyword, outcome text, row count and failed pages in
            // that order. The id is cast to long long to match %lld.
            std::printf("%lld\t%s\t%s\t%s\t%lld\t%lld\n", static_cast<long long>(run.id),
                        LocalTimeText(run.started).c_str(), ListingField(TextToUtf8(run.keyword)).c_str(),
                        std::string(RunOutcomeText(run.outcome)).c_str(), run.rowCount, run.failedPages);
        }
        return kDone;
    }
};

}  // namespace

// Each call makes a fresh Runs, which holds no options of its own.
std::unique_ptr<Command> MakeRunsCommand() {
    return std::make_unique<Runs>();
}

}  // namespace tarvolin::cli
