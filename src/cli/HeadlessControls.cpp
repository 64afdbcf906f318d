#include "cli/HeadlessControls.h"

#include <array>

#include "cli/Terminal.h"
#include "export/ExportTexts.h"
#include "web/FetchPage.h"

namespace tarvolin::cli {

namespace {

constexpr int kTotalPanel = 1;
constexpr int kMessagePanel = 3;

// The number in the window's "搜索结果：N条"; empty when the site gave none.
std::string TotalOf(const Text& text) {
    std::string total = TextToUtf8(text);
    for (const std::string_view affix : {std::string_view("搜索结果："), std::string_view("条")}) {
        const std::size_t at = total.find(affix);
        if (at != std::string::npos) total.erase(at, affix.size());
    }
    return total;
}

// A status panel's text as a line of ours; empty for what is the window's alone (states, hints).
std::string PanelLine(int panel, const Text& text) {
    if (panel == kTotalPanel) {
        const std::string total = TotalOf(text);
        return total.empty() ? std::string() : "the site has " + total + " results";
    }
    const std::string message = TextToUtf8(text), success = TextToUtf8(export_texts::SuccessMessage());
    if (panel == kMessagePanel && message.starts_with(success)) {
        return message == success
                   ? "batch export written"
                   : "batch export written; cells longer than a spreadsheet cell holds (32,767 "
                     "characters) were cut there";
    }
    if (panel == kMessagePanel && text == export_texts::FailureMessage())
        return "tarvolin-cli: a batch export failed";
    return {};
}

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
        networkFailure_ = LastFetchFailureInFull();
    }
    // The panels are the window's; of them only what a script's user needs is told, in our words.
    const std::string line = PanelLine(panel, text);
    const bool error = line.starts_with("tarvolin-cli:");
    if (line.empty() || (quiet_ && !error)) return;
    {
        std::lock_guard lock(mutex_);
        std::string& shown = shownPanels_[panel];
        if (shown == line) return;
        shown = line;
    }
    Terminal::Instance().Line(line);
}

BoxAnswer HeadlessControls::ShowMessage(const MessageBoxSpec& box) {
    MemoryControls::ShowMessage(box);  // kept, as the window's boxes are, for whoever asks
    const bool question = box.buttons == BoxButtons::YesNo;
    const BoxAnswer answer = !question ? BoxAnswer::Ok : answerYes_ ? BoxAnswer::Yes : BoxAnswer::No;
    {
        std::lock_guard lock(mutex_);
        // "No results" after no answer at all would hide the reason, which is told instead.
        if (!networkFailure_.reason.empty() && !question) return answer;
    }
    // Quiet: only warnings, such as rows that are not being saved.
    if (quiet_ && box.icon != BoxIcon::Exclamation) return answer;
    std::string line = TextToUtf8(box.text);
    if (question) line += answerYes_ ? " [Yes]" : " [No]";
    Terminal::Instance().Line(line);
    return answer;
}

FetchFailure HeadlessControls::NetworkFailure() {
    std::lock_guard lock(mutex_);
    return networkFailure_;
}

}  // namespace tarvolin::cli
