#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace tarvolin::testing {

// tarvolin-cli as a child process with the store of the test's own temporary folder; standard
// input from /dev/null, standard output on a pipe (read as it comes), standard error into a file. Killed if
// still running at the end.
class CliProcess {
public:
    CliProcess(const std::string& store, const std::vector<std::string>& args);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // One line of standard output without its end; nothing once the output has ended.
    bool ReadLine(std::string& line);
    void Signal(int signal);
    // Closes our end of standard output, as `| head` does when it has read enough.
    void CloseOutput();
    // Reads the rest of standard output, then waits: the exit code, -1 when it did not exit.
    int Finish();

    const std::string& Out() const { return out_; }
    std::string Err() const;

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string errPath_;
    std::string out_;
    std::string pending_;
    bool waited_ = false;
};

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};
CliResult RunCli(const std::string& store, const std::vector<std::string>& args);
// Runs it with standard input and error on a pseudo-terminal, input typed there; what it wrote
// there, the echo of the input included (exit code in *code).
std::string RunCliOnTerminal(const std::string& store, const std::vector<std::string>& args, int* code,
                             const std::string& input = {});

// The lines of a text, without the line ends; the first dropped when skipHeader.
std::vector<std::string> Lines(const std::string& text, bool skipHeader);
std::set<std::string> LineSet(const std::string& text, bool skipHeader);

// The whole content of a file; empty when it cannot be read.
std::string FileText(const std::string& path);

// A fresh temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace tarvolin::testing
