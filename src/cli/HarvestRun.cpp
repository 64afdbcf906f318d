#include "cli/HarvestRun.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "cli/ExitCode.h"
#include "cli/FetchLines.h"
#include "cli/HeadlessControls.h"
#include "cli/ProgressLine.h"
#include "cli/RunEnd.h"
#include "cli/StopSignals.h"
#include "cli/StoreAccess.h"
#include "cli/Terminal.h"
#include "crawl/BatchExportHook.h"
#include "crawl/RunControl.h"
#include "crawl/RunRecording.h"
#include "crawl/RunTally.h"
#include "crawl/SearchProgress.h"
#include "crawl/SettingsUse.h"
#include "crawl/StartSearch.h"
#include "export/BatchExport.h"
#include "export/ExportFolder.h"
#include "export/RowFile.h"
#include "export/StoredRowsExport.h"
#include "platform/Folders.h"
#include "shell/BuildConstants.h"
#include "shell/ProxyAddress.h"
#include "shell/Settings.h"
#include "text/TextOps.h"
#include "web/FetchPage.h"

namespace tarvolin::cli {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the end of the run is looked for and the progress line redrawn.
constexpr milliseconds kWatchPeriod{50};
constexpr int kRedrawEvery = 4;

void Fail(const std::string& reason) {
    Terminal::Instance().Line("tarvolin-cli: " + reason);
}

// The password comes from --proxy-user USER:PASSWORD, else from the environment, so that it need
// not stand in the settings file or on the command line.
bool UseProxyOf(const HarvestOptions& options) {
    std::string user;
    std::string password;
    SplitProxyUser(options.proxyUser, user, password);
    if (password.empty() && options.proxyUser.find(':') == std::string::npos) {
        if (const char* fromEnvironment = std::getenv(kProxyPasswordVariable)) password = fromEnvironment;
    }
    return UseProxy(options.proxy, user, password);
}

// The address without the user and password it may carry, for messages.
std::string WithoutCredentials(std::string address) {
    const std::size_t scheme = address.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t at = address.find('@', start);
    if (at != std::string::npos) address.erase(start, at + 1 - start);
    return address;
}

// With a proxy, every connection goes to the proxy: a connection that was never made is the
// proxy's, though the network layer names the site it was asked for, before its "：".
std::string ProxyFailure(const std::string& proxy, const FetchFailure& failure) {
    if (!failure.unreachable) return failure.reason;
    static constexpr std::string_view kColon = "：";
    const std::size_t colon = failure.reason.find(kColon);
    const std::string cause =
        colon == std::string::npos ? failure.reason : failure.reason.substr(colon + kColon.size());
    return "the proxy " + WithoutCredentials(proxy) + " cannot be reached (" + cause + ")";
}

// The port written in a site address ("http://host:8/"): nothing when none is written, -1 when
// what follows the colon is no number.
std::optional<long> WrittenPort(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    const std::string authority =
        address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos || authority.find(']', colon) != std::string::npos) return std::nullopt;
    const std::string digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(digits);
}

std::string StoppedLine(int code, int rows) {
    static constexpr struct {
        int code;
        const char* why;
    } kWhy[] = {{kHangUp, "the terminal went away"}, {kBrokenPipe, "standard output was closed"}};
    std::string why = "interrupted";
    for (const auto& entry : kWhy)
        if (entry.code == code) why = entry.why;
    return "stopped (" + why + ") after " + std::to_string(rows) + " rows; the run can be resumed";
}

bool PrepareBatchExports(const HarvestOptions& options, MemoryControls& controls) {
    controls.SetAutoExportItem(options.every > 0 ? IntToText(options.every) : Utf8Text("默认不自动导出"));
    if (options.every <= 0) return true;
    SetBatchExportHook(&BatchExport);
    if (!options.exportDir.empty()) SetExportFolder(options.exportDir);
    const std::string folder = ExportFolder();
    if (folder.empty() || !platform::MakeSureDirectoryPathExists(folder + "/")) {
        Fail("cannot make the export folder " + folder);
        return false;
    }
    return true;
}

// Waits for the run's search thread to leave, redrawing the progress line meanwhile.
void WaitForTheEnd(HeadlessControls& controls) {
    const Clock::time_point start = Clock::now();
    Terminal& terminal = Terminal::Instance();
    for (int tick = 0; SearchUnderWay() || SearchThreadAlive(); ++tick) {
        if (tick % kRedrawEvery == 0 && terminal.ProgressShown()) {
            terminal.Progress(ProgressLine(CurrentSearchProgress(), controls.RowsPrinted(),
                                           std::chrono::duration_cast<milliseconds>(Clock::now() - start)));
        }
        std::this_thread::sleep_for(kWatchPeriod);
    }
    terminal.ClearProgress();
}

// Every row of the run into --out: the listed rows of a new run, the stored ones of a resumed run
// (its earlier rows were never listed here).
bool WriteOut(const std::string& path, MemoryControls& controls, HarvestStore* store, RunId resumed) {
    if (resumed != 0 && store) {
        StoredRowsChoice choice;
        choice.run = resumed;
        const StoredRowsExportResult result = ExportStoredRows(*store, choice, path);
        if (result.written && !result.notice.empty()) Fail(result.notice);
        // A run without rows gives a file of headers alone, as a new run does.
        if (result.written || !result.nothingStored) {
            if (!result.written) Fail(result.error);
            return result.written;
        }
    }
    std::string error;
    RowFile file = RowFile::Create(path, &error);
    bool ok = file.Open();
    for (const std::vector<Text>& row : controls.Rows()) {
        std::array<std::string, 7> cells;
        RowFile::Fields fields;
        for (std::size_t i = 0; i < cells.size() && i < row.size(); ++i) {
            cells[i] = TextToUtf8(row[i]);
            fields[i] = cells[i];
        }
        ok = ok && file.Add(fields);
    }
    ok = ok && file.Commit(&error);
    if (!ok) Fail(error.empty() ? path + ": cannot be written" : error);
    if (ok && !file.CutNotice().empty()) Fail(file.CutNotice());
    return ok;
}

}  // namespace

void DefineHarvestOptions(CLI::App& command, HarvestOptions& options) {
    // The settings the window keeps are the defaults; options given here override them.
    const Settings settings = LoadSettings(SettingsPath());
    options.proxy = settings.proxy;
    options.proxyUser = settings.proxyUser;
    options.delayMs = settings.delayMs;
    options.retries = settings.retries;
    command.add_option("--every", options.every, "Export the newest rows every N result pages")
        ->check(CLI::Range(1, 1000000));
    command.add_option(
        "--export-dir", options.exportDir,
        "Folder for the batch exports (default here: " + ExportFolder() +
            "; 导出表格 beside the program, or in the documents folder for an installed copy)");
    command
        .add_option("--out", options.out, "Write every row of the run to FILE.xlsx or FILE.csv when it ends")
        ->check([](const std::string& path) {
            RowFile::Kind kind;
            return RowFile::KindOf(path, kind) ? std::string() : "the file name must end in .xlsx or .csv";
        });
    command.add_option("--format", options.format, "Rows on standard output as csv, tsv or jsonl")
        ->check(CLI::IsMember({"csv", "tsv", "jsonl"}));
    command.add_option("--site", options.site, "The directory site's address (as TARVOLIN_SITE)")
        ->check([](const std::string& address) {
            // The network layer reads a port of 10 or less as the default port, as the site's own
            // links need; typed on the command line it is a mistake.
            const std::optional<long> port = WrittenPort(address);
            return !port || (*port > 10 && *port <= 65535)
                       ? std::string()
                       : "the site's port must be a number from 11 to 65535";
        });
    command.add_flag("-q,--quiet", options.quiet, "Print errors only: no status lines, no progress line");
    command.add_flag("--yes", options.yes, "Answer Yes to questions (default: No)");
    command.add_option("--delay", options.delayMs, "Wait MS milliseconds after each detail page")
        ->check(CLI::Range(0, 3600000));
    auto* proxy = command.add_option("--proxy", options.proxy, "Send every request through this proxy");
    auto* proxyUser = command.add_option("--proxy-user", options.proxyUser,
                                         "USER:PASSWORD for the proxy (or USER, with the password in $" +
                                             std::string(kProxyPasswordVariable) + ")");
    if (settings.proxy.empty()) proxyUser->needs(proxy);
    command
        .add_option("--retries", options.retries,
                    "Try a page that failed transiently up to N more times (0: never)")
        ->check(CLI::Range(0, 100));
    command.add_flag("-v,--verbose", options.verbose, "One line per request on standard error");
}

int RunHarvest(const HarvestOptions& options, RunId resumeRun) {
    if (!options.site.empty()) ::setenv("TARVOLIN_SITE", options.site.c_str(), 1);
    Terminal::Instance().SetProgressShown(!options.quiet);
    // Before the first request, not after a harvest of hours.
    if (std::string reason; !options.out.empty() && !RowFile::CanWrite(options.out, &reason)) {
        Fail("--out cannot be written: " + reason);
        return kFailed;
    }
    CreateSharedSession();
    if (!UseProxyOf(options)) return kFailed;

    std::shared_ptr<HarvestStore> store = OpenStore(/*required=*/resumeRun != 0);
    if (!store && resumeRun != 0) return kFailed;
    SetHarvestStore(store);

    std::string keyword = options.keyword;
    if (resumeRun != 0) {
        const std::optional<RunRecord> run = FindRun(*store, resumeRun);
        if (!run) return kFailed;
        keyword = TextToUtf8(run->keyword);
    }

    HeadlessControls controls(*RowFormatNamed(options.format), options.yes, options.quiet);
    controls.SetKeyword(Utf8Text(keyword));
    if (!PrepareBatchExports(options, controls)) return kFailed;

    RunOptions runOptions;
    runOptions.resumeRun = resumeRun;
    runOptions.detailDelay = milliseconds(options.delayMs);
    runOptions.retries = options.retries;
    if (options.verbose) PrintFetchLines();
    int code = kDone;
    {
        StopSignals signals([&controls] { StopSearch(controls); });
        if (!options.quiet)
            Terminal::Instance().Line("searching " + TextToUtf8(SiteAddress()) + " for " + keyword);
        const StartRefusal refusal = StartSearch(controls, runOptions);
        if (refusal != StartRefusal::None) {
            if (refusal == StartRefusal::CannotResume)
                Fail("run " + std::to_string(resumeRun) + " cannot be resumed: " + store->LastError());
            return refusal == StartRefusal::NoKeyword ? kUsage : kFailed;
        }
        // A signal that came while the run was being started found nothing to stop.
        if (signals.Received()) StopSearch(controls);
        WaitForTheEnd(controls);
        // A store failure the run told on a thread of its own is on the terminal before the end.
        WaitForRunWarnings(std::chrono::seconds(5));
        const FetchFailure failure = controls.NetworkFailure();
        RunSummary summary = LastRunSummary();
        // Every connection goes to the proxy when there is one: a site that cannot be reached may be
        // a proxy that cannot.
        if (summary.siteUnreachable && !options.proxy.empty())
            summary.reason = ProxyFailure(options.proxy, LastFetchFailureInFull());
        if (!options.quiet || ExitCodeOf(summary) != kDone) Terminal::Instance().Line(SummaryLine(summary));
        if (signals.Received()) {
            code = signals.ExitCode();
            if (!options.quiet) Terminal::Instance().Line(StoppedLine(code, controls.RowCount()));
        } else if (!failure.reason.empty() && controls.RowCount() == 0) {
            Fail(options.proxy.empty() ? failure.reason : ProxyFailure(options.proxy, failure));
            code = kFailed;
        } else {
            code = ExitCodeOf(summary);
        }
        // Also after a signal: the rows so far are the user's. A file asked for and not written
        // outweighs pages that failed; a signal's code stays.
        if (!options.out.empty() && !WriteOut(options.out, controls, store.get(), resumeRun) &&
            (code == kDone || code == kPagesFailed))
            code = kFailed;
    }
    DestroySharedSession();
    return code;
}

}  // namespace tarvolin::cli
