/*
 * Shows the window user what the store holds from earlier runs: the outcome of opening it, and the
 * interrupted runs not yet offered. OfferInterruptedRuns asks one question, then on Yes lists each
 * run's stored rows through ListStoredRun and marks the run offered. Store read failures appear in
 * a message box built from LastError.
 */
#include "crawl/Recovery.h"

#include "crawl/StoreTexts.h"
#include "crawl/StoredRuns.h"

namespace tarvolin {

void ReportStoreOpening(Controls& controls, const StoreOpening& opening) {
    const Text text = StoreOpeningText(opening);
    if (text.empty()) return;
    MessageBoxSpec box;
    box.text = text;
    box.icon = BoxIcon::Exclamation;
    controls.ShowMessage(box);
}

bool ListStoredRun(Controls& controls, HarvestStore& store, RunId run) {
    // The callback returns true to go on to the next row; ForEachRow's result is passed on as the
    // read's success.
    return store.ForEachRow(run, [&](const StoredRow& row) {
        const StoredFields fields = row.Fields();
        const int index = controls.AppendRow();
        for (int column = 0; column < kStoredFieldCount; ++column)
            controls.SetCell(index, column, fields[column]);
        controls.ScrollRowIntoView(index);
        return true;
    });
}

namespace {

void TellUnreadable(Controls& controls, HarvestStore& store) {
    MessageBoxSpec failed;
    failed.text = StoreUnreadableText(store.LastError());
    failed.icon = BoxIcon::Exclamation;
    controls.ShowMessage(failed);
}

}  // namespace

void OfferInterruptedRuns(Controls& controls, HarvestStore& store, const std::function<void()>& showHistory) {
    const std::optional<std::vector<RunRecord>> offer = store.RunsToOffer();
    // Runs that cannot be read may be runs to offer: that is told, not passed over as none.
    if (!offer) return TellUnreadable(controls, store);
    const std::vector<RunRecord>& runs = *offer;
    if (runs.empty()) return;
    MessageBoxSpec ask;
    ask.title = RecoveryTitle();
    ask.buttons = BoxButtons::YesNo;
    ask.icon = BoxIcon::Question;
    // A single run is named in the question by its keyword, row count and start time; several are
    // given one line each.
    if (runs.size() == 1) {
        ask.text = RecoveryQuestion(runs[0].keyword, runs[0].rowCount, LocalTimeText(runs[0].started));
    } else {
        std::vector<RecoveryLine> lines;
        for (const RunRecord& run : runs)
            lines.push_back({LocalTimeText(run.started), run.keyword, run.rowCount});
        ask.text = RecoveryQuestion(lines);
    }
    if (showHistory) ask.moreButton = "历史记录…"_t;
    const BoxAnswer answer = controls.ShowMessage(ask);
    // Any answer but Yes, including More, marks every run offered so none is asked about again;
    // More then opens the history.
    if (answer != BoxAnswer::Yes) {
        for (const RunRecord& run : runs)
            store.MarkOffered(run.id);
        if (answer == BoxAnswer::More && showHistory) showHistory();
        return;
    }
    for (const RunRecord& run : runs) {
        // The user said yes: rows that do not come are told, as the history tells them, and their
        // run is offered again next time.
        if (!ListStoredRun(controls, store, run.id)) return TellUnreadable(controls, store);
        store.MarkOffered(run.id);
    }
}

}  // namespace tarvolin
