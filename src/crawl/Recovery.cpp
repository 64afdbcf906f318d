#include "crawl/Recovery.h"

#include "crawl/StoreTexts.h"

namespace tarvolin {

void ReportStoreOpening(Controls& controls, const StoreOpening& opening) {
    const Text text = StoreOpeningText(opening);
    if (text.empty()) return;
    MessageBoxSpec box;
    box.text = text;
    box.icon = BoxIcon::Exclamation;
    controls.ShowMessage(box);
}

void OfferInterruptedRuns(Controls& controls, HarvestStore& store) {
    for (const RunRecord& run : store.RunsToOffer()) {
        MessageBoxSpec ask;
        ask.text = RecoveryQuestion(run.keyword, run.rowCount);
        ask.title = RecoveryTitle();
        ask.buttons = BoxButtons::YesNo;
        ask.icon = BoxIcon::Question;
        const bool yes = controls.ShowMessage(ask) == BoxAnswer::Yes;
        store.MarkOffered(run.id);
        if (!yes) continue;
        store.ForEachRow(run.id, [&](const StoredRow& row) {
            const StoredFields fields = row.Fields();
            const int index = controls.AppendRow();
            for (int column = 0; column < kStoredFieldCount; ++column)
                controls.SetCell(index, column, fields[column]);
            controls.ScrollRowIntoView(index);
            return true;
        });
    }
}

}  // namespace tarvolin
