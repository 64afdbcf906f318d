#pragma once

#include <mutex>
#include <string>

namespace tarvolin::cli {

// Standard error, shared by the threads that tell the user something: message lines, and on a
// terminal one progress line redrawn in place beneath them. Nothing but plain lines when standard
// error is not a terminal.
class Terminal {
public:
    static Terminal& Instance();

    // Whether the progress line is drawn: standard error is a terminal and --quiet was not given.
    void SetProgressShown(bool shown);
    bool ProgressShown();

    void Line(const std::string& text);
    // Redraws the progress line; nothing when it is not shown.
    void Progress(const std::string& text);
    // Takes the progress line away, before the program ends.
    void ClearProgress();

private:
    Terminal();
    void ClearLocked();
    std::mutex mutex_;
    const bool isTerminal_;
    bool progressShown_ = false;
    std::string progress_;  // on screen now
};

}  // namespace tarvolin::cli
