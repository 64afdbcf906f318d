#pragma once

#include <optional>
#include <string_view>

namespace tarvolin {

// How a harvest run stands or ended. Interrupted: its program went away while it was running.
// Failed: it ended, but pages could not be fetched (or the site could not be reached at all, or
// its company pages no longer read); the run's reason says which.
enum class RunOutcome { Running, Finished, Stopped, NoResults, Interrupted, Failed };

// The outcome as the store keeps it: "running", "finished", "stopped", "no results", "interrupted",
// "failed".
std::string_view RunOutcomeText(RunOutcome outcome);
// The inverse; nothing for a text that names no outcome.
std::optional<RunOutcome> RunOutcomeFromText(std::string_view text);

// Whether a run that stands so may be taken up again: stopped, interrupted or failed.
bool Resumable(RunOutcome outcome);

}  // namespace tarvolin
