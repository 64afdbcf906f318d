#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/HarvestStore.h"

namespace tarvolin::test {

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    // Every file under the folder, as paths relative to it, sorted.
    std::vector<std::string> Files() const;

private:
    std::string path_;
};

// Runs SQL on a store file through SQLite's own shell: its output, lines joined by '\n' without
// the last line end; "error: ..." when the shell failed.
std::string Shell(const std::string& path, const std::string& sql);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The permission bits of a file or folder; -1 when it does not exist.
int ModeOf(const std::string& path);

// A harvested row, distinct for each n: Chinese company, contact and address, numbers, mail.
StoredFields SampleFields(int n);
Text SampleUrl(int n);

// Sets (or with nullptr unsets) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A function run in a forked copy of this process, with a pipe to report on; the child's exit
// status is the function's result. Killed when still running at the end. Fork before opening a
// store in the parent, so the child shares none of its handles.
class ForkedChild {
public:
    // The function writes lines to the pipe through Report.
    explicit ForkedChild(const std::function<int(ForkedChild&)>& body);
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // In the child: one line to the parent.
    void Report(const std::string& line);
    // In the parent: the next line; empty when the child closed the pipe.
    std::string ReadLine();
    void Kill();
    // The exit status; -1 when the child did not exit normally.
    int Wait();

private:
    pid_t pid_ = -1;
    int read_ = -1;
    int write_ = -1;
    bool waited_ = false;
};

// Each test gets a store path in a folder of its own, in folders yet to be made; at the end a
// store file there must pass SQLite's full integrity check.
class StoreTest : public ::testing::Test {
protected:
    void TearDown() override;
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "/data/tarvolin";
    const std::string path = folder + "/harvest.sqlite3";
};

// Rows of a run as read back, each "position|url|company".
std::vector<std::string> RowsOf(HarvestStore& store, RunId run);

}  // namespace tarvolin::test
