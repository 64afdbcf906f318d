#include "cli/HeadlessControls.h"

#include <array>

#include "cli/Terminal.h"
#include "web/FetchPage.h"

namespace tarvolin::cli {

namespace {

constexpr int kTotalPanel = 1;

void PrintOut(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);  // a pipe reader sees each row as it comes
}

}  // namespace

HeadlessControls::HeadlessControls(RowFormat format, bool answerYes, bool quiet)
    : format_(format), answerYes_(answerYes), quiet_(quiet) {
    PrintOut(HeaderLine(format));
}

void HeadlessControls::ScrollRowIntoView(int row) {
    MemoryControls::ScrollRowIntoView(row);
    std::array<std::string, 7> cells;
    RowFields fields;
    for (int column = 0; column < 7; ++column) {
        cells[column] = TextToUtf8(CellText(row, column));
        fields[column] = cells[column];
    }
    PrintOut(RowLine(format_, fields));
    ++printed_;
}

void HeadlessControls::SetPanelText(int panel, const Text& text) {
    MemoryControls::SetPanelText(panel, text);
    if (panel == kTotalPanel) {
        // The total is shown right after the run's first requests: what they came to decides
        // whether there was a site to ask at all.
        std::lock_guard lock(mutex_);
        networkFailure_ = LastFetchFailure();
    }
    const std::string line = TextToUtf8(text);
    {
        std::lock_guard lock(mutex_);
        // The hints come again with every page; a line for each change is enough.
        std::string& shown = shownPanels_[panel];
        if (quiet_ || line.empty() || shown == line) return;
        shown = line;
    }
    Terminal::Instance().Line(line);
}

BoxAnswer HeadlessControls::ShowMessage(const MessageBoxSpec& box) {
    MemoryControls::ShowMessage(box);  // kept, as the window's boxes are, for whoever asks
    const bool question = box.buttons == BoxButtons::YesNo;
    {
        std::lock_guard lock(mutex_);
        // "No results" after no answer at all would hide the reason, which is told instead.
        if (!networkFailure_.empty() && !question) return BoxAnswer::Ok;
    }
    std::string line = TextToUtf8(box.text);
    if (question) line += answerYes_ ? " [Yes]" : " [No]";
    Terminal::Instance().Line(line);
    if (!question) return BoxAnswer::Ok;
    return answerYes_ ? BoxAnswer::Yes : BoxAnswer::No;
}

std::string HeadlessControls::NetworkFailure() {
    std::lock_guard lock(mutex_);
    return networkFailure_;
}

}  // namespace tarvolin::cli
