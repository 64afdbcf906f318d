#include "crawl/RunSearch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "crawl/BatchExportHook.h"
#include "crawl/DetailWorker.h"
#include "crawl/PageFetch.h"
#include "crawl/RunControl.h"
#include "crawl/RunEndTexts.h"
#include "crawl/RunEvents.h"
#include "crawl/RunTally.h"
#include "crawl/SearchAddress.h"
#include "crawl/SearchProgress.h"
#include "crawl/WorkerLaunch.h"
#include "platform/ThreadControl.h"
#include "shell/RunState.h"
#include "text/Encodings.h"
#include "text/Markers.h"
#include "text/RegexMatcher.h"
#include "text/TextOps.h"

namespace tarvolin {

namespace {

using std::chrono::milliseconds;

constexpr int kMarkerStart = 10000;
constexpr auto kWorkerPoll = milliseconds(200);
constexpr auto kExportPoll = milliseconds(1000);
constexpr auto kJoinPoll = milliseconds(20);

enum Panel { kStatePanel = 0, kTotalPanel = 1, kLinksPanel = 2, kHintPanel = 3 };

Text EncodedKeyword(Controls& controls) {
    return UrlEncodeUtf8(controls.KeywordText(), true);
}

// One run of the search thread; every step returns false once the run has been stopped.
class SearchRun {
public:
    explicit SearchRun(const RunContext& run) : run_(run), controls_(*run.controls) {}

    // What the run came to, for its record in the store.
    RunOutcome Run() {
        SetSearchProgress({});
        if (!ReadCounts()) return Stopped();
        if (!unreachable_.empty()) {
            ReportUnreachable();
            return RunOutcome::Failed;
        }
        if (total_.empty()) {
            run_.recording->End(controls_, RunOutcome::NoResults);
            ReportNoResults();
            return RunOutcome::NoResults;
        }
        for (int page = 1; page <= pageCount_; ++page) {
            if (!WalkPage(page)) return Stopped();
        }
        if (platform::StopRequested()) return Stopped();
        ExportTheRest();
        // The harvest is complete before its closing message, however long that stays open.
        const int failed = run_.recording->Tally().failedPages;
        const RunOutcome outcome = failed > 0 ? RunOutcome::Failed : RunOutcome::Finished;
        run_.recording->End(controls_, outcome, failed > 0 ? FailedPagesReason(failed) : std::string());
        controls_.SetClockPeriod(0);
        controls_.SetPanelText(kStatePanel, "状态：运行完毕！"_t);
        Text sentence = "搜索完毕！共搜索到：【"_t + IntToText(controls_.RowCount()) + " 】条数据！！"_t;
        if (failed > 0) sentence = sentence + "\n"_t + FailedPagesLine(failed, run_.recording->Id());
        ShowBox(sentence);
        if (!platform::StopRequested()) RunState::Instance().ResetBatchExports();
        return outcome;
    }

    bool SiteUnreachable() const { return !unreachable_.empty(); }

private:
    // A stopped run still puts its newest rows into a batch file, unless the program is closing.
    RunOutcome Stopped() {
        if (!ProgramClosing() && ExportInterval() > 0 && BatchExportHook()) {
            // This thread has been told to stop, and an export waits for nothing on such a thread.
            // The workers' turn first: a worker that was appending a row when the stop came has
            // appended it, and the file holds every listed row.
            const WorkerHandle exporter = platform::ControlledThread::Start([this] {
                const platform::NamedMutex::Holding turn = run_.workerMutex->Acquire();
                ExportTheRest();
            });
            exporter->Join();
        }
        return RunOutcome::Stopped;
    }

    // Reads one of the first two result pages; false when it could not be fetched at all, which
    // is then the run's end.
    bool FirstPage(Text& page) {
        const Text address = SearchAddress(EncodedKeyword(controls_));
        FetchedPage fetched = FetchRunPage(address);
        if (fetched.Failed()) {
            unreachable_ = fetched.failure;
            run_.recording->PageFailed(controls_, PageKind::Result, 1, address, fetched.report,
                                       fetched.failure);
            return false;
        }
        run_.recording->PageAnswered(controls_, PageKind::Result, address, fetched.report, /*counted=*/false);
        page = std::move(fetched.text);
        return true;
    }

    bool ReadCounts() {
        Text page;
        const bool fetched = FirstPage(page);
        if (platform::StopRequested()) return false;
        if (!fetched) return true;
        pageCount_ = TextToInt(TextBetween(page, "页次: 1/"_t, "&nbsp;&nbsp;"_t, kMarkerStart, false));

        const bool again = FirstPage(page);
        if (platform::StopRequested()) return false;
        if (!again) return true;
        total_ = TextBetween(page, "总数: "_t, "&nbsp;&nbsp;"_t, kMarkerStart, false);
        controls_.SetPanelText(kTotalPanel, "搜索结果："_t + total_ + "条"_t);

        keyword_ = EncodedKeyword(controls_);
        return !platform::StopRequested();
    }

    // A site that could not be asked at all is told as such, never as a keyword without results.
    void ReportUnreachable() {
        run_.recording->End(controls_, RunOutcome::Failed, SiteUnreachableReason(unreachable_));
        controls_.SetClockPeriod(0);
        MessageBoxSpec box;
        box.text = SiteUnreachableText(unreachable_);
        box.icon = BoxIcon::Exclamation;
        controls_.ShowMessage(box);
        if (platform::StopRequested()) return;
        controls_.SetPanelText(kStatePanel, "状态：搜索失败"_t);
    }

    void ReportNoResults() {
        ShowBox("没有搜索到关于 "_t + controls_.KeywordText() + " 的结果！！"_t);
        if (platform::StopRequested()) return;
        controls_.SetPanelText(kStatePanel, "暂停中"_t);
    }

    bool WalkPage(int page) {
        SetSearchProgress({page, pageCount_, linkCount_});
        controls_.SetPanelText(kHintPanel, IsMultipleOf(page, 4.0)
                                               ? "温馨提醒：  【推荐在网速较好的时候使用！！】"_t
                                               : "温馨提醒：【表格里单击鼠标右键，可以弹出菜单】"_t);
        const Text address = ResultPageAddress(keyword_, page);
        FetchedPage html = FetchRunPage(address);
        if (platform::StopRequested()) return false;
        // A page that failed lists no links, as an empty one; it is kept to be fetched again.
        if (html.Failed())
            run_.recording->PageFailed(controls_, PageKind::Result, page, address, html.report, html.failure);
        else
            run_.recording->PageAnswered(controls_, PageKind::Result, address, html.report);
        if (!CollectLinks(html.Failed() ? Text() : std::move(html.text))) return false;

        linkCount_ += RunState::Instance().DetailUrlCount();
        controls_.SetPanelText(kLinksPanel, "成功获取："_t + IntToText(linkCount_) + "条"_t);
        SetSearchProgress({page, pageCount_, linkCount_});

        return StartWorkers() && WaitForWorkers() && EndPageWorkers() && ExportIfDue(page);
    }

    bool CollectLinks(Text&& html) {
        std::vector<Text> links;
        if (matcher_.ExecutePattern(LinkPattern(), std::move(html))) {
            for (int j = 1; j <= matcher_.MatchCount(); ++j) {
                Text link = matcher_.SubMatchText(j, 1);
                if (!RemoveSpaces(link).empty()) links.push_back(std::move(link));
            }
        }
        return RunBook::Instance().WhileCurrent(run_.id, [&] {
            for (const Text& link : links)
                RunState::Instance().AppendDetailUrl(link);
        });
    }

    // The page's workers are prepared, listed and counted under the book's lock, which each worker
    // takes first thing: none works before all are listed, so Pause and Stop reach every one.
    bool StartWorkers() {
        auto launch = std::make_shared<WorkerLaunch>(run_.id);
        std::vector<WorkerHandle> workers;
        RunContext pageRun = run_;
        const bool listed = RunBook::Instance().WhileCurrent(run_.id, [&] {
            RunState& state = RunState::Instance();
            const int count = state.DetailUrlCount();
            pageRun.firstLink = linkCount_ - count;
            for (int k = 1; k <= count; ++k) {
                workers.push_back(platform::ControlledThread::Prepare(
                    [run = pageRun, k, next = std::weak_ptr<WorkerLaunch>(launch)] {
                        DetailWorker(run, k);
                        if (const auto launch = next.lock()) launch->LaunchNext();
                    }));
                state.AppendWorker(workers.back());
            }
            std::lock_guard guard(*run_.pendingGuard);
            state.pendingWorkers += count;
        });
        if (!listed) return false;
        launch->SetWorkers(std::move(workers));
        launch_ = launch;
        for (int i = 0; i < WorkerLaunch::kLiveWorkers; ++i)
            launch->LaunchNext();
        return true;
    }

    bool WaitForWorkers() {
        for (;;) {
            if (!platform::InterruptibleSleep(kWorkerPoll)) return false;
            controls_.PumpMessages();
            std::lock_guard guard(*run_.pendingGuard);
            if (RunState::Instance().pendingWorkers == 0) return true;
        }
    }

    // Every worker has counted itself done; wait for each to end, then empty both lists.
    bool EndPageWorkers() {
        for (const WorkerHandle& worker : RunState::Instance().WorkersSnapshot()) {
            while (!worker->Join(kJoinPoll)) {
                if (platform::StopRequested()) return false;
            }
        }
        launch_.reset();
        return RunBook::Instance().WhileCurrent(run_.id, [] { RunState::Instance().TakeLists(); });
    }

    // The auto-export interval chosen now; 0 when none.
    int ExportInterval() {
        const Text item = controls_.SelectedAutoExportItem();
        if (item == "默认不自动导出"_t || item == "1代表25条数据"_t) return 0;
        return std::max(0, TextToInt(item));
    }

    // The rows listed after the last full interval go to one more batch file.
    void ExportTheRest() {
        const int interval = ExportInterval();
        const BatchExportFunction exportRows = BatchExportHook();
        if (interval <= 0 || !exportRows) return;
        if (RunState::Instance().batchExportNextRow >= controls_.RowCount()) return;
        exportRows(controls_, interval, /*toListEnd=*/true);
    }

    bool ExportIfDue(int page) {
        const int interval = ExportInterval();
        const BatchExportFunction exportRows = BatchExportHook();
        if (interval <= 0 || !IsMultipleOf(page, interval) || !exportRows) return true;

        // An export that refuses an empty list sets no outcome of its own; it counts as finished.
        const bool refused = controls_.RowCount() == 0;
        exportRows(controls_, interval, /*toListEnd=*/false);
        controls_.PumpMessages();
        do {
            if (!platform::InterruptibleSleep(kExportPoll)) return false;
            controls_.PumpMessages();
        } while (RunState::Instance().exportOutcome == 0 && !refused);
        return true;
    }

    void ShowBox(const Text& text) {
        MessageBoxSpec box;
        box.text = text;
        controls_.ShowMessage(box);
    }

    const RunContext run_;
    Controls& controls_;
    RegexMatcher matcher_;
    std::shared_ptr<WorkerLaunch> launch_;  // the current page's
    Text keyword_;
    Text total_;
    std::string unreachable_;  // why the first result pages could not be fetched
    int pageCount_ = 0;
    int linkCount_ = 0;
};

}  // namespace

bool IsMultipleOf(int page, double divisor) {
    return std::fabs(std::fmod(page, divisor)) <= 1e-7;
}

void RunSearch(const RunContext& run) {
    if (!RunBook::Instance().IsCurrent(run.id)) return;  // ended before it began
    const auto began = std::chrono::steady_clock::now();
    RunSummary summary;
    {
        SearchRun search(run);
        summary.outcome = search.Run();
        summary.siteUnreachable = search.SiteUnreachable();
        run.recording->End(*run.controls, summary.outcome);
    }
    summary.run = run.recording->Id();
    summary.tally = run.recording->Tally();
    summary.layoutChanged = run.layoutGuard->Fired();
    if (summary.layoutChanged) summary.outcome = RunOutcome::Failed;
    summary.reason = run.recording->Reason();
    summary.time = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began);
    // Set before the run stops being current, so whoever sees the run end finds its summary.
    SetLastRunSummary(summary);
    RunBook::Instance().Finish(run.id);
    // Now another run may begin (its closing box is answered): who waits for that hears it.
    TellRunChanged();
}

}  // namespace tarvolin
