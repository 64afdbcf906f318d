#pragma once

#include <string>

namespace tarvolin {

// The folder batch exports go to: "导出表格" in the program's run directory unless a front end
// chose another. UTF-8, without a trailing '/'; empty when the run directory is unknown.
std::string ExportFolder();
// An empty folder brings back the one beside the program.
void SetExportFolder(std::string folder);

}  // namespace tarvolin
