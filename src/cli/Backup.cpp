/*
 * Registers the backup subcommand, which takes one required FILE and copies the harvest store at
 * its default path there through store::BackupStore. On failure it prints the reason with the
 * tool's prefix and exits kFailed. On success it names both paths on standard error, leaving
 * standard output empty, and exits kDone.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "store/HarvestStore.h"
#include "store/StoreBackup.h"

namespace tarvolin::cli {

namespace {

class Backup : public Command {
public:
    std::string Name() const override { return "backup"; }
    std::string Description() const override {
        return "Copy the harvest store to FILE, consistently, also while a harvest runs";
    }
    void Define(CLI::App& command) override {
        command.add_option("FILE", target_, "Where the copy goes (an SQLite database file)")->required();
    }
    int Execute() override {
        const std::string store = HarvestStore::DefaultPath();
        std::string error;
        if (!store::BackupStore(store, target_, &error)) {
            std::fprintf(stderr, "tarvolin-cli: %s\n", error.c_str());
            return kFailed;
        }
        std::fprintf(stderr, "the harvest store %s was copied to %s\n", store.c_str(), target_.c_str());
        return kDone;
    }

private:
    std::string target_;
};

}  // namespace

std::unique_ptr<Command> MakeBackupCommand() {
    return std::make_unique<Backup>();
}

}  // namespace tarvolin::cli
