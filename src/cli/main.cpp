// tarvolin-cli: the harvest without a window. Rows go to standard output, everything else to
// standard error; see ExitCode.h for what the process answers.
#include <CLI/CLI.hpp>

#include <clocale>
#include <iostream>

#include "cli/Command.h"
#include "cli/ExitCode.h"

namespace {

// The subcommand the arguments named, or the program itself.
const CLI::App* Chosen(const CLI::App& app) {
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    return chosen.empty() ? &app : chosen.front();
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    CLI::App app("Harvests company records from the directory site without a window.", "tarvolin-cli");
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 done; 1 a runtime error (the site, the store or a file); 2 bad arguments; 3 the run "
        "ended but pages failed or the site's company pages no longer read (see `runs`, then `resume`); "
        "130 interrupted.");
    std::vector<std::unique_ptr<tarvolin::cli::Command>> commands = tarvolin::cli::AllCommands();
    tarvolin::cli::Command* chosen = nullptr;
    for (const auto& command : commands) {
        CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
        command->Define(*sub);
        sub->callback([&chosen, c = command.get()] { chosen = c; });
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        const CLI::App* where = Chosen(app);
        const std::string name = where == &app ? "tarvolin-cli" : "tarvolin-cli " + where->get_name();
        std::cerr << "tarvolin-cli: " << e.what() << '\n'
                  << CLI::Formatter().make_usage(where, name) << "Run with --help for more information.\n";
        return tarvolin::cli::kUsage;
    }
    return chosen ? chosen->Execute() : tarvolin::cli::kUsage;
}
