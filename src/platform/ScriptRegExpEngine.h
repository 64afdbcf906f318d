#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ScriptRegExp.h"

// The matching engine behind ScriptRegExp: PCRE2's 16-bit library without UTF mode, set up to
// read patterns the way the scripting dialect does; its 8-bit library for a subject of ASCII only.
namespace tarvolin::platform::script_regexp {

struct Options {
    bool ignoreCase = false;
    bool multiline = false;
    bool global = false;
    // The time one run may take over the whole subject, every start position and every match
    // of a global run together; past it the run gives up.
    std::chrono::milliseconds budget = kDefaultExecuteBudget;
};

struct Matches {
    int groups = 0;               // capture groups of the pattern
    std::vector<UnitSpan> spans;  // groups + 1 spans per match
    // False when a start position tripped a limit after some matches were found: the spans hold
    // those, and the subject past them was not searched.
    bool complete = true;
};

// Runs pattern over subject: every non-overlapping match from left to right with global, else
// the first. False when the pattern is rejected or the engine gives up: a limit of one start
// position is reached before any match, the budget is spent, or the calling thread is asked to
// stop. A limit reached after a match ends the run with the matches so far (complete false). A suspended
// thread holds inside the run, and the time it holds does not count against the budget.
// Compiled patterns are kept per thread, so running the same pattern again costs no compilation.
bool FindMatches(std::u16string_view pattern, const Options& options, std::u16string_view subject,
                 Matches& result);

// The same over a subject whose every byte is below 0x80, each the unit of the same value: the
// same matches as over its UTF-16 form, found without making that form (twice the subject's size).
bool FindAsciiMatches(std::u16string_view pattern, const Options& options, std::string_view subject,
                      Matches& result);

}  // namespace tarvolin::platform::script_regexp
