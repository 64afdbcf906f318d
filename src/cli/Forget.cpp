#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "cli/StoreAccess.h"

namespace tarvolin::cli {

namespace {

class Forget : public Command {
public:
    std::string Name() const override { return "forget"; }
    std::string Description() const override { return "Delete a stored run (or --all runs) with its rows"; }
    void Define(CLI::App& command) override {
        auto* run =
            command.add_option("RUN", run_, "The run's id, as `runs` lists it")
                ->check([](const std::string& text) {
                    return ParseRunId(text) ? std::string() : "RUN must be a run id (a positive number)";
                });
        auto* all = command.add_flag("--all", all_, "Every run that is not running");
        run->excludes(all);
        command.require_option(1);
    }
    int Execute() override {
        const std::shared_ptr<HarvestStore> store = OpenStore(true);
        if (!store) return kFailed;
        const bool done = all_ ? store->ForgetAll() : store->Forget(*ParseRunId(run_));
        if (done) return kDone;
        std::fprintf(stderr, "tarvolin-cli: %s\n", store->LastError().c_str());
        return kFailed;
    }

private:
    std::string run_;
    bool all_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeForgetCommand() {
    return std::make_unique<Forget>();
}

}  // namespace tarvolin::cli
