#pragma once

#include <string>

namespace tarvolin {

// The folder batch exports go to: the program's own (platform::ExportFolder: "导出表格" beside the
// program, or in the documents folder for an installed copy) unless a front end chose another.
// UTF-8, without a trailing '/'; empty when it is unknown.
std::string ExportFolder();
// An empty folder brings back the one beside the program.
void SetExportFolder(std::string folder);

}  // namespace tarvolin
