#pragma once

#include <string>

#include "shell/Controls.h"

namespace tarvolin {

// Writes the list rows that no batch file of the run holds yet, up to the end of the window of
// n × 25 rows past batchExportOffset (or the list's end), all seven columns, into a new file in the
// export folder beside the program, and advances batchExportOffset by n × 25. A window with no new
// row writes no file. Runs on the search thread; waits while a menu export runs. Leaves the outcome
// in exportOutcome: 3 when the file was written, 2 otherwise — including when the list is empty,
// there was nothing new, n is out of range or the thread is stopped while it waits — so a caller
// waiting for a non-zero outcome always goes on.
//
// With toListEnd (the run's end), the file holds every row after the last batch file to the end
// of the list, however far past the window that reaches; an empty list or no new row writes no
// file and shows nothing.
void BatchExport(Controls& controls, int n, bool toListEnd = false);

// The file of a batch: <export folder>/第<number>次数据导出  <time stamp>秒.xlsx, the
// number being advancedOffset ÷ size printed with up to 13 significant digits (ExportFolder.h).
// UTF-8; empty when the export folder is unknown.
std::string BatchFilePath(int advancedOffset, int size);

}  // namespace tarvolin
