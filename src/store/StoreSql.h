#pragma once

#include <string_view>

namespace tarvolin::store {

// The statements the store keeps prepared, one per thing it does.
enum class Sql {
    Begin,
    Commit,
    Rollback,
    InsertRun,
    EndRun,
    RunningRuns,
    MarkInterrupted,
    ListRuns,
    RunsOfKeyword,
    AllRunIds,
    RunExists,
    MarkOffered,
    ForgetRun,
    ForgetEnded,
    InsertRow,
    RowsPage,
    DetailUrls,
    RecordFailure,
    ClearFailure,
    CountEmptyPage,
    Failures,
    Count
};

std::string_view SqlText(Sql which);

// The columns RowsPage returns, in order: the page cursor first, then the row.
enum RowColumn { kRowPosition, kRowId, kRowDetailUrl, kRowFirstField, kRowHarvested = kRowFirstField + 7 };
// The columns ListRuns returns, in order.
enum RunColumn {
    kRunId,
    kRunKeyword,
    kRunSite,
    kRunStarted,
    kRunEnded,
    kRunOutcome,
    kRunPid,
    kRunOffered,
    kRunRows,
    kRunEmptyPages,
    kRunReason,
    kRunFailedPages
};
// The columns Failures returns, in order.
enum FailureColumn {
    kFailureKind,
    kFailurePosition,
    kFailureUrl,
    kFailureReason,
    kFailureAttempts,
    kFailureTime
};

}  // namespace tarvolin::store
