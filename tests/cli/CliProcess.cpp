/*
 * Runs tarvolin-cli as a child process for the tests and collects what it writes. CliCommand
 * builds the argument vector and environment before fork, so the child only has to set them and
 * exec. CliProcess gives the child /dev/null as input, a pipe as standard output and a temporary
 * file as standard error. ReadLine takes lines from the pipe as they arrive, and Finish drains the
 * pipe and then reaps the child. RunCli is the start-then-Finish shortcut, and RunCliOnTerminal
 * puts the program on a pseudo-terminal instead. Lines, LineSet, FileText and TempFolder are the
 * text and folder helpers the tests share.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvolin::testing {

namespace {

// The counter together with the test process id gives each CliProcess its own standard error file.
std::atomic<int> counter{0};

// The program's arguments and environment, made before fork: the child may only exec.
class CliCommand {
public:
    CliCommand(const std::string& store, const std::vector<std::string>& args)
        : storeVariable_("TARVOLIN_STORE=" + store) {
        // Nothing of the user's: home, settings and data folders beside the test's store.
        const std::string folder = store.substr(0, store.rfind('/'));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            variables_.push_back(std::string(name) + "=" + folder + "/" + name);
        argv_ = {TARVOLIN_CLI};
        argv_.insert(argv_.end(), args.begin(), args.end());
        for (std::string& arg : argv_)
            raw_.push_back(arg.data());
        raw_.push_back(nullptr);
    }
    // In the child, with its standard streams in place.
    [[noreturn]] void Exec() {
        ::putenv(storeVariable_.data());
        for (std::string& variable : variables_)
            ::putenv(variable.data());
        ::execv(raw_[0], raw_.data());
        ::_exit(127);
    }

private:
    std::string storeVariable_;
    std::vector<std::string> variables_;
    std::vector<std::string> argv_;
    std::vector<char*> raw_;
};

}  // namespace

CliProcess::CliProcess(const std::string& store, const std::vector<std::string>& args) {
    // Not beside the store: a test may name a store in a folder that must not come to exist.
    errPath_ = (std::filesystem::temp_directory_path() /
                ("tarvolin-cli-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                   .string();
    CliCommand command(store, args);
    int fds[2];
    if (::pipe(fds) != 0) return;
    // O_CLOEXEC closes this descriptor at exec, while the dup2 copy on standard error stays open
    // in the child.
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Never the test's own terminal: a question would wait for an answer no one gives.
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        command.Exec();
    }
    ::close(fds[1]);
    ::close(err);
    outFd_ = fds[0];
}

CliProcess::~CliProcess() {
    // After Finish has reaped the child its pid may belong to another process, so it is killed
    // only if it was never waited for.
    if (pid_ > 0 && !waited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    std::filesystem::remove(errPath_);
}

bool CliProcess::ReadLine(std::string& line) {
    for (;;) {
        // Complete lines already buffered in pending_ are served first, and the pipe is read only
        // when none is left. out_ keeps every byte read, including a trailing piece with no
        // newline, which ReadLine never returns.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        // After CloseOutput the descriptor is -1, so ReadLine returns false without reading.
        const ssize_t got = outFd_ >= 0 ? ::read(outFd_, buffer, sizeof buffer) : 0;
        if (got <= 0) return false;
        out_.append(buffer, got);
        pending_.append(buffer, got);
    }
}

void CliProcess::CloseOutput() {
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
}

void CliProcess::Signal(int signal) {
    ::kill(pid_, signal);
}

int CliProcess::Finish() {
    std::string line;
    // Draining the pipe before waitpid keeps a child that is still writing from blocking on a full
    // pipe.
    while (ReadLine(line)) {
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    waited_ = true;
    // A child ended by a signal did not exit, so it gives -1; the SIGKILL test relies on this.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CliProcess::Err() const {
    std::ifstream in(errPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CliResult RunCli(const std::string& store, const std::vector<std::string>& args) {
    CliProcess cli(store, args);
    CliResult result;
    result.code = cli.Finish();
    result.out = cli.Out();
    result.err = cli.Err();
    return result;
}

std::string RunCliOnTerminal(const std::string& store, const std::vector<std::string>& args, int* code,
                             const std::string& input) {
    CliCommand command(store, args);
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Standard output is discarded, so the returned text is only what the program wrote to the
        // terminal on standard error, plus the echoed input.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(master);
        ::close(slave);
        command.Exec();
    }
    ::close(slave);
    // Typed ahead: the terminal keeps it until the program reads.
    if (!input.empty()) {
        // The input is written before anything is read, so the answer is already waiting when the
        // program asks its question.
        [[maybe_unused]] const ssize_t typed = ::write(master, input.data(), input.size());
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(master, buffer, sizeof buffer)) > 0)  // EIO once the child has gone
        text.append(buffer, got);
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return text;
}

std::vector<std::string> Lines(const std::string& text, bool skipHeader) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped, so CRLF lines compare equal to plain lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (skipHeader && !lines.empty()) lines.erase(lines.begin());
    return lines;
}

std::set<std::string> LineSet(const std::string& text, bool skipHeader) {
    const std::vector<std::string> lines = Lines(text, skipHeader);
    return {lines.begin(), lines.end()};
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvolin-cli-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; on failure the path is empty and Path then yields
    // "/name".
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
}

TempFolder::~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
}

}  // namespace tarvolin::testing
