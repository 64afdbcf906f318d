/*
 * Implements the "search" subcommand. It collects a required, non-empty KEYWORD and the shared
 * harvest options into options_, then hands them to RunHarvest on Execute.
 */
#include <CLI/CLI.hpp>

#include "cli/Command.h"
#include "cli/HarvestRun.h"

namespace tarvolin::cli {

namespace {

class Search : public Command {
public:
    std::string Name() const override { return "search"; }
    std::string Description() const override {
        return "Harvest the companies found for KEYWORD; rows go to standard output";
    }
    void Define(CLI::App& command) override {
        command.add_option("KEYWORD", options_.keyword, "What to search the directory for")
            ->required()
            ->check([](const std::string& keyword) {
                // A CLI11 check accepts on an empty string and rejects with any other text, so an
                // empty keyword fails with this message.
                return keyword.empty() ? std::string("KEYWORD must not be empty") : std::string();
            });
        DefineHarvestOptions(command, options_);
    }
    // Reads options_ as the parse left them; main calls this only after a successful parse.
    int Execute() override { return RunHarvest(options_, 0); }

private:
    HarvestOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeSearchCommand() {
    return std::make_unique<Search>();
}

}  // namespace tarvolin::cli
