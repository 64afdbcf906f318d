#pragma once

#include <optional>
#include <string_view>

namespace tarvolin {

// How a harvest run stands or ended. Interrupted: its program went away while it was running.
enum class RunOutcome { Running, Finished, Stopped, NoResults, Interrupted };

// The outcome as the store keeps it: "running", "finished", "stopped", "no results", "interrupted".
std::string_view RunOutcomeText(RunOutcome outcome);
// The inverse; nothing for a text that names no outcome.
std::optional<RunOutcome> RunOutcomeFromText(std::string_view text);

}  // namespace tarvolin
