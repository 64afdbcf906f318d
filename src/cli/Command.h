#pragma once

#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tarvolin::cli {

// The shape every subcommand shares: it declares its arguments on its own CLI11 subcommand and
// runs once they are parsed, answering an exit code (ExitCode.h).
class Command {
public:
    virtual ~Command() = default;
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    virtual void Define(CLI::App& command) = 0;
    virtual int Execute() = 0;
};

std::unique_ptr<Command> MakeSearchCommand();
std::unique_ptr<Command> MakeResumeCommand();
std::unique_ptr<Command> MakeRunsCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeForgetCommand();
std::unique_ptr<Command> MakeBackupCommand();

// In the order --help lists them.
std::vector<std::unique_ptr<Command>> AllCommands();

}  // namespace tarvolin::cli
