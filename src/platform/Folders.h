#pragma once

#include <string>

// Folders of the running program and the user's desktop. Paths are UTF-8.
namespace tarvolin::platform {

// The folder holding the program file, without a trailing separator; empty when unknown.
std::string RunDirectory();
// The user's desktop folder with a trailing '/'; empty when the user has none.
std::string DesktopFolder();
// The folder for temporary files ($TMPDIR, else /tmp), ending with exactly one '/'.
std::string TempFolder();
// $XDG_CONFIG_HOME, else ~/.config; empty when there is no home folder.
std::string UserConfigFolder();

// An installed copy runs from a folder its user cannot write (/usr/bin); a build tree or a copy
// unpacked into a folder of one's own can be written, and keeps everything beside the program.
bool IsWritableFolder(const std::string& path);
// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs), else the home folder; no
// trailing '/'; empty when neither is known.
std::string DocumentsFolder();
// The export folder "导出表格", without a trailing '/': in the run directory when it is writable,
// else in the documents folder. Empty when the folder it belongs in is unknown.
std::string ExportFolderFor(const std::string& runDirectory, bool runDirectoryWritable,
                            const std::string& documentsFolder);
// ExportFolderFor this program's run directory and this user's documents folder.
std::string ExportFolder();

bool PathIsDirectory(const std::string& path);
// Creates every missing folder of the path up to its last '/'; the part after it is ignored
// (a file name, or nothing when the path ends with '/'). True when the folders exist afterwards.
bool MakeSureDirectoryPathExists(const std::string& path);

}  // namespace tarvolin::platform
