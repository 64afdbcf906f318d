/*
 * Collects one instance of each subcommand, six in all, in the order --help lists them; the caller
 * owns the returned commands.
 */
#include "cli/Command.h"

namespace tarvolin::cli {

std::vector<std::unique_ptr<Command>> AllCommands() {
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(MakeSearchCommand());
    commands.push_back(MakeResumeCommand());
    commands.push_back(MakeRunsCommand());
    commands.push_back(MakeExportCommand());
    commands.push_back(MakeForgetCommand());
    commands.push_back(MakeBackupCommand());
    return commands;
}

}  // namespace tarvolin::cli
