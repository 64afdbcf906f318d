// tarvolin-cli: the harvest without a window. Rows go to standard output, everything else to
// standard error; see ExitCode.h for what the process answers.
#include <CLI/CLI.hpp>

#include <clocale>
#include <iostream>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "crawl/RunRecording.h"
#include "shell/BuildConstants.h"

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
    app.set_version_flag("--version", std::string("tarvolin-cli ") + tarvolin::ProgramVersion());
    app.footer(
        "Exit status:\n"
        "  0    done (also when the site has no results)\n"
        "  1    an error: the site, the proxy, the store or a file\n"
        "  2    bad arguments, or forget without --yes and without a terminal to ask on\n"
        "  3    the run ended, but pages failed or the site's layout changed (resume takes them up)\n"
        "  129  stopped because the terminal went away (SIGHUP)\n"
        "  130  stopped by Ctrl-C or SIGTERM\n"
        "  141  stopped because standard output was closed (| head)\n"
        "A stopped run keeps its rows and can be resumed. See tarvolin-cli(1).");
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
    if (!chosen) return tarvolin::cli::kUsage;
    const int code = chosen->Execute();
    // However the run ended, the store file alone holds its rows once the connection is closed.
    tarvolin::CloseHarvestStore();
    return code;
}
