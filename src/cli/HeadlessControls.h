#pragma once

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "cli/RowFormat.h"
#include "shell/MemoryControls.h"
#include "web/FetchPage.h"

namespace tarvolin::cli {

// The window of a run without one: keeps the list in memory as the window does, prints each row
// on standard output as soon as it is listed (the crawl fills a row's cells, then scrolls to it),
// and tells status texts and message boxes on standard error. Yes/No questions are answered No
// unless the user said yes beforehand.
class HeadlessControls : public MemoryControls {
public:
    HeadlessControls(RowFormat format, bool answerYes, bool quiet);

    void ScrollRowIntoView(int row) override;
    void SetPanelText(int panel, const Text& text) override;
    BoxAnswer ShowMessage(const MessageBoxSpec& box) override;

    // Why the run's first requests found no site, or empty: known once the result total is shown.
    FetchFailure NetworkFailure();
    int RowsPrinted() const { return printed_.load(); }

private:
    const RowFormat format_;
    const bool answerYes_;
    const bool quiet_;
    std::mutex mutex_;
    std::map<int, std::string> shownPanels_;
    FetchFailure networkFailure_;
    std::atomic<int> printed_{0};
};

}  // namespace tarvolin::cli
