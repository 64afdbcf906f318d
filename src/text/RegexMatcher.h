#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "text/Text.h"

namespace tarvolin {

namespace platform {
class ScriptRegExp;
class MatchCollection;
}  // namespace platform

// Runs one regular expression over one Text and hands back matches and groups as Text.
// Indices are 1-based. A matcher is used on one thread only; copies share the engine objects
// and keep their own subject.
class RegexMatcher {
public:
    RegexMatcher();
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher& other);
    RegexMatcher& operator=(const RegexMatcher& other);

    // True when the engine returned a match collection (also an empty one).
    bool ExecutePattern(const Text& pattern, const Text& subject, bool caseSensitive = false,
                        bool multiline = true, bool global = true);
    // The same for a subject its owner gives up: a large one is never held beside its UTF-16
    // form in full.
    bool ExecutePattern(const Text& pattern, Text&& subject, bool caseSensitive = false,
                        bool multiline = true, bool global = true);
    Text GetPattern() const;
    Text ReplaceMatches(const Text& replacement) const;
    int MatchCount() const;
    Text MatchText(int matchIndex, int* position = nullptr) const;
    Text SubMatchText(int matchIndex, int groupIndex, int* position = nullptr) const;
    int SubMatchCount() const;

    // The time one later execute may take over its whole subject; past it the execute fails.
    // The default is far beyond what the program's own patterns need on any page.
    void SetExecuteBudget(std::chrono::milliseconds budget) { budget_ = budget; }
    std::chrono::milliseconds ExecuteBudget() const { return budget_; }

private:
    // One of ascii (a subject of ASCII only, as its bytes) and units is given.
    bool Execute(const Text& pattern, std::shared_ptr<const std::string> ascii,
                 std::shared_ptr<const std::u16string> units, bool caseSensitive, bool multiline,
                 bool global);
    // The text of a span of the subject, and where it is in the subject's Text (0-based; -1 when
    // it is not there).
    Text TextAt(std::size_t begin, std::size_t end) const;
    int PositionOf(const Text& found, std::size_t matchBegin) const;

    std::shared_ptr<platform::ScriptRegExp> regex_;
    std::shared_ptr<platform::MatchCollection> matches_;
    // The subject of the last execute: its UTF-16 units, or, for a subject of ASCII only, its own
    // bytes, which are its units and half their size. The match collection reads its texts from
    // the same buffer; it never changes once made, so copies may share it.
    std::shared_ptr<const std::u16string> subject_;
    std::shared_ptr<const std::string> asciiSubject_;
    std::chrono::milliseconds budget_;
};

}  // namespace tarvolin
