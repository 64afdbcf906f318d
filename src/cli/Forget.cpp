/*
 * Defines the forget command, which deletes one stored run, or all with --all. Execute first
 * checks that exactly one of the two was given and opens the existing store for writing. For a
 * single run it looks the run up, so that the question can name its keyword and row count. It then
 * asks on the terminal unless --yes was given, and only after that does it delete.
 */
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "cli/StoreAccess.h"
#include "export/SafeCells.h"

namespace tarvolin::cli {

namespace {

// Asks on the terminal; true for y or yes.
bool Confirmed(const std::string& question) {
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    std::string answer;
    // End of input or a read error counts as no.
    if (!std::getline(std::cin, answer)) return false;
    // Only these exact spellings count; any other text, including surrounding spaces, is no.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

class Forget : public Command {
public:
    std::string Name() const override { return "forget"; }
    std::string Description() const override {
        return "Delete a stored run (or --all runs) with its rows; asks first unless --yes";
    }
    void Define(CLI::App& command) override {
        auto* run =
            command.add_option("RUN", run_, "The run's id, as `runs` lists it")
                ->check([](const std::string& text) {
                    return ParseRunId(text) ? std::string() : "RUN must be a run id (a positive number)";
                });
        auto* all = command.add_flag("--all", all_, "Every run that is not running");
        // This rejects giving both at parse time. Giving neither is caught in Execute.
        run->excludes(all);
        command.add_flag("--yes,-y", yes_,
                         "Delete without asking (needed when standard input is no terminal)");
    }
    int Execute() override {
        // True when RUN and --all are both missing or both present.
        if (run_.empty() == !all_) {
            std::fprintf(stderr,
                         "tarvolin-cli: forget needs RUN or --all\n"
                         "Usage: tarvolin-cli forget RUN|--all [--yes]\n");
            return kUsage;
        }
        const std::shared_ptr<HarvestStore> store = OpenExistingStore(nullptr, StoreUse::Write);
        if (!store) return kFailed;
        std::string question;
        if (all_) {
            question = "Delete every stored run and its rows?";
        } else {
            // RUN passed the option's check, so ParseRunId yields a value here.
            const std::optional<RunRecord> run = FindRun(*store, *ParseRunId(run_));
            if (!run) return kFailed;
            question = "Delete run " + run_ + " (" + ListingField(TextToUtf8(run->keyword)) + ", " +
                       std::to_string(run->rowCount) + " rows)?";
        }
        if (!yes_) {
            // With piped or redirected input there is no one to ask, so this returns kUsage before
            // anything is deleted.
            if (::isatty(STDIN_FILENO) != 1) {
                std::fprintf(stderr,
                             "tarvolin-cli: forget deletes stored rows: give --yes to do it without "
                             "a terminal to ask on\n");
                return kUsage;
            }
            if (!Confirmed(question)) {
                std::fprintf(stderr, "nothing was deleted\n");
                // A declined question returns kFailed, not kDone, so a script can tell that
                // nothing was removed.
                return kFailed;
            }
        }
        // On false, the store's LastError is printed and kFailed is returned.
        const bool done = all_ ? store->ForgetAll() : store->Forget(*ParseRunId(run_));
        if (done) return kDone;
        std::fprintf(stderr, "tarvolin-cli: %s\n", store->LastError().c_str());
        return kFailed;
    }

private:
    std::string run_;
    bool all_ = false;
    bool yes_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeForgetCommand() {
    return std::make_unique<Forget>();
}

}  // namespace tarvolin::cli
