#include "crawl/DetailWorker.h"

#include "crawl/PageFetch.h"
#include "crawl/ResultRow.h"
#include "crawl/RunControl.h"
#include "crawl/RunEndTexts.h"
#include "platform/ThreadControl.h"
#include "shell/RunState.h"

namespace tarvolin {

namespace {

void AppendRow(Controls& controls, const ResultRow& row) {
    const int index = controls.AppendRow();
    for (int column = 0; column < ResultRow::kFields; ++column)
        controls.SetCell(index, column, row.fields[column]);
    controls.ScrollRowIntoView(index);
}

// A run whose company pages no longer read is told so once and ends as Stop ends it. The box
// holds this worker's turn until it is closed, so nothing more is fetched meanwhile.
void StopForChangedLayout(const RunContext& run) {
    run.recording->FailWith(LayoutChangedReason());
    MessageBoxSpec box;
    box.text = LayoutChangedText();
    box.icon = BoxIcon::Exclamation;
    run.controls->ShowMessage(box);
    StopSearch(*run.controls);
}

// The row of a company page that answered, listed and stored; false when the run was stopped.
bool ReadCompany(const RunContext& run, RegexMatcher& matcher, const Text& url, FetchedPage&& page) {
    run.recording->PageAnswered(*run.controls, PageKind::Company, url, page.report);
    const std::optional<ResultRow> row = ReadResultRow(matcher, std::move(page.text));
    if (run.layoutGuard->Fires(row.has_value())) {
        run.recording->EmptyPage(*run.controls);
        StopForChangedLayout(run);
        return false;
    }
    if (!row) {
        run.recording->EmptyPage(*run.controls);
        return true;
    }
    if (!platform::Checkpoint()) return false;
    // Stored before it is shown: every listed row is in the store.
    run.recording->Save(*run.controls, url, *row);
    AppendRow(*run.controls, *row);
    return true;
}

}  // namespace

void DetailWorker(const RunContext& run, int k) {
    RegexMatcher matcher;
    RunBook& book = RunBook::Instance();
    // The search thread lists a worker under the book's lock before this returns, so a Stop either
    // finds this worker listed or has already ended the run.
    if (!book.IsCurrent(run.id)) return;

    platform::NamedMutex::Holding turn = run.workerMutex->Acquire();
    if (platform::StopRequested()) return;

    Text url;
    const bool listed = RunState::Instance().DetailUrlAt(k, url);
    // A resumed run holds this company's row already.
    const bool stored = listed && run.storedUrls && run.storedUrls->Contains(url);
    // Stored, so not failed, whatever an earlier pass recorded (the same link fetched twice, one
    // failing; a clearing the store refused).
    if (stored) run.recording->PageAnswered(*run.controls, PageKind::Company, url, FetchReport{}, false);
    if (listed && !stored && platform::Checkpoint()) {
        FetchedPage page = FetchRunPage(url);
        if (platform::StopRequested()) return;
        if (page.Failed()) {
            run.recording->PageFailed(*run.controls, PageKind::Company, run.firstLink + k, url, page.report,
                                      page.failure);
        } else if (!ReadCompany(run, matcher, url, std::move(page))) {
            return;
        }
        if (run.detailDelay.count() > 0 && !platform::InterruptibleSleep(run.detailDelay)) return;
    }

    book.WhileCurrent(run.id, [&] {
        std::lock_guard guard(*run.pendingGuard);
        --RunState::Instance().pendingWorkers;
    });
    turn.Release();
}

}  // namespace tarvolin
