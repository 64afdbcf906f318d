/*
 * Maps each run outcome to the text the store keeps, and back, by a linear search of one fixed
 * table, so both directions always agree. It also tells which outcomes may be taken up again.
 */
#include "store/RunOutcome.h"

#include <array>
#include <utility>

namespace tarvolin {

namespace {

// These texts are in every store file (and in the schema's check of the column): never change one.
constexpr std::array<std::pair<RunOutcome, std::string_view>, 6> kOutcomeTexts = {{
    {RunOutcome::Running, "running"},
    {RunOutcome::Finished, "finished"},
    {RunOutcome::Stopped, "stopped"},
    {RunOutcome::NoResults, "no results"},
    {RunOutcome::Interrupted, "interrupted"},
    {RunOutcome::Failed, "failed"},
}};

}  // namespace

std::string_view RunOutcomeText(RunOutcome outcome) {
    for (const auto& [value, text] : kOutcomeTexts)
        if (value == outcome) return text;
    // An outcome that is missing from the table gives an empty text rather than failing.
    return {};
}

std::optional<RunOutcome> RunOutcomeFromText(std::string_view text) {
    for (const auto& [value, name] : kOutcomeTexts)
        if (name == text) return value;
    // An unknown text, including an empty one, gives nothing.
    return {};
}

bool Resumable(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Stopped:
        case RunOutcome::Interrupted:
        case RunOutcome::Failed:
            return true;
        case RunOutcome::Running:
        case RunOutcome::Finished:
        case RunOutcome::NoResults:
            return false;
    }
    // Reached only for a value outside the enum's named members, which is treated as not
    // resumable.
    return false;
}

}  // namespace tarvolin
