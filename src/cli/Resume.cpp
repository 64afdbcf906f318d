/*
 * Defines the resume command. It takes a stored run's id plus the same harvest options a new
 * search takes, and returns the exit code from RunHarvest on that run.
 */
#include <CLI/CLI.hpp>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "cli/HarvestRun.h"
#include "cli/StoreAccess.h"

namespace tarvolin::cli {

namespace {

class Resume : public Command {
public:
    std::string Name() const override { return "resume"; }
    std::string Description() const override {
        return "Go on with an interrupted, stopped or failed run: its failed pages and the companies it has "
               "not stored are fetched, the stored ones never again";
    }
    void Define(CLI::App& command) override {
        command.add_option("RUN", run_, "The run's id, as `runs` lists it")
            ->required()
            ->check([](const std::string& text) {
                return ParseRunId(text) ? std::string() : "RUN must be a run id (a positive number)";
            });
        // The shared options take the saved settings as defaults, which anything given here then
        // overrides.
        DefineHarvestOptions(command, options_);
    }
    int Execute() override { return RunHarvest(options_, *ParseRunId(run_)); }

private:
    std::string run_;
    HarvestOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeResumeCommand() {
    return std::make_unique<Resume>();
}

}  // namespace tarvolin::cli
