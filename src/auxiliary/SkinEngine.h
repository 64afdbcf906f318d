#pragma once

#include <string>

#include "auxiliary/SkinEngineLibrary.h"

// Deploying and using the skin engine: its library travels inside the program and is written
// beside it as "hrttp.dll" at every start; the window applies a built-in skin through it once it
// exists and detaches it when it closes. Failures change nothing but the look. An installed copy,
// whose folder its user cannot write, writes nothing beside itself and loads the engine that the
// package put in its private library folder instead.
namespace tarvolin {

// Writes the library into the run directory when it is writable (start-up, before the window exists).
void DeploySkinEngine();
// Writes skin n (when it is one of 1..56) as "1.she" into a folder of the user's own
// (SkinFolder) and attaches the engine with that file. The engine is loaded from SkinEngineFolder
// on first use and kept.
void ApplySkin(int n);
// Detaches the engine (the window's close).
void DetachSkin();

// The pieces of the above, with the folders as arguments.
std::string SkinEnginePath(const std::string& runDirectory);  // empty for an unknown directory
// The folder the engine is loaded from: the run directory when it is writable, else the package's
// private library folder beside the program's (<prefix>/lib/<multiarch>/tarvolin for <prefix>/bin).
std::string SkinEngineFolder(const std::string& runDirectory, bool runDirectoryWritable);
// Writes the library into a writable run directory; an installed copy's folder gets nothing.
bool DeploySkinEngine(const std::string& runDirectory, bool runDirectoryWritable);
std::string SkinFilePath(const std::string& tempFolder);  // exactly one '/' before "1.sh"
// Where the skin file goes: "tarvolin" in $XDG_RUNTIME_DIR when that is a private folder of the
// user's (a bare name there could meet another program's file), else "tarvolin-<uid>" under the
// temporary folder (a folder shared by every user would let another user put a file of theirs under
// our name first); either made 0700. Empty when neither can be had: an existing one that is not a
// private folder of ours (a link, a file, another user's) is never used.
std::string SkinFolder(const std::string& runtimeFolder, const std::string& tempFolder);
bool WriteSkinEngine(const std::string& runDirectory);
// Writes skin n into folder and attaches the engine with the file, but only with a regular file of
// the user's own; an empty folder attaches nothing.
void ApplySkin(SkinEngineLibrary& engine, int n, const std::string& folder);

}  // namespace tarvolin
