/*
 * Helpers shared by the store tests: each fixture gets a mkdtemp folder that is opened up and
 * deleted at the end, and Shell runs SQL through the sqlite3 shell in a forked process, returning
 * its trimmed output. StoreTest's TearDown uses Shell for an integrity check whenever a store file
 * exists, and RowsOf flattens a run's rows into strings. Sample fields and URLs are built from n
 * so every row differs, while ForkedChild pairs a fork with a one-way pipe from child to parent,
 * and ScopedEnvironment restores a variable on destruction.
 */
#include "StoreTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Folders.h"

namespace tarvolin::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = platform::TempFolder() + "tarvolin-store-XXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder; if it fails path_ stays empty
    // and the destructor does nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    // The error_code overloads never throw, so cleanup in the destructor goes on past any error.
    std::error_code ignored;
    // Folders a test made read-only must open again before their files can go.
    for (auto entry = std::filesystem::recursive_directory_iterator(path_, ignored);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored))
        if (entry->is_directory(ignored)) ::chmod(entry->path().c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Files() const {
    std::vector<std::string> files;
    // The iterator here has no error_code, so a missing folder makes Files throw.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), path_).string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Shell(const std::string& path, const std::string& sql) {
    int fds[2];
    if (::pipe(fds) != 0) return "error: no pipe";
    const pid_t pid = ::fork();
    // The child sends both stdout and stderr into the pipe, so shell error messages come back too;
    // _exit(127) is reached only if execl fails.
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(TARVOLIN_SQLITE_SHELL, "sqlite3", "-batch", "-bail", path.c_str(), sql.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end, so read sees end-of-file once the child exits; all
    // output is read before waitpid, so a full pipe cannot block the child.
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Drops every trailing newline, e.g. "0\n" becomes "0".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    // A nonzero exit or a signal prefixes the output with "error: ", so comparisons with expected
    // values fail visibly.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "error: " + out;
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int ModeOf(const std::string& path) {
    struct stat info {};
    // Masks to the permission and special bits, e.g. a folder made 0700 answers 0700.
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, because the pointer from getenv may not stay valid
    // once the environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
    old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_);
}

StoredFields SampleFields(int n) {
    const std::string i = std::to_string(n);
    // Phone 0755-(26000000 + n) and mobile 13900000000 + n differ for each n, e.g. n = 3 gives
    // 0755-26000003.
    return {Utf8Text("深圳市南山区第" + i + "电子有限公司"),
            Utf8Text("李经理" + i),
            Utf8Text("0755-" + std::to_string(26000000 + n)),
            Utf8Text(std::to_string(13900000000LL + n)),
            Text(),  // no fax
            Utf8Text("sales" + i + "@example.com"),
            Utf8Text("广东省深圳市南山区科技园" + i + "栋")};
}

Text SampleUrl(int n) {
    return Utf8Text("http://127.0.0.1/company/" + std::to_string(n) + ".html?名=" + std::to_string(n));
}

ForkedChild::ForkedChild(const std::function<int(ForkedChild&)>& body) {
    int fds[2];
    // If pipe fails, pid_ stays -1, so Kill, Wait and the destructor do nothing.
    if (::pipe(fds) != 0) return;
    read_ = fds[0];
    write_ = fds[1];
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(read_);
        const int status = body(*this);
        ::_exit(status);  // no exit handlers or destructors of the parent's objects
    }
    ::close(write_);
    write_ = -1;
}

ForkedChild::~ForkedChild() {
    // A child not yet waited for is killed and reaped here, so none is left running after the
    // test.
    if (pid_ > 0 && !waited_) {
        Kill();
        Wait();
    }
    if (read_ >= 0) ::close(read_);
}

void ForkedChild::Report(const std::string& line) {
    const std::string out = line + "\n";
    // Line and newline go out in one write call.
    [[maybe_unused]] const ssize_t written = ::write(write_, out.data(), out.size());
}

std::string ForkedChild::ReadLine() {
    std::string line;
    char c = 0;
    // Reads one byte at a time so nothing past the newline is consumed; end-of-file or an error
    // returns what was read so far.
    while (read_ >= 0 && ::read(read_, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void ForkedChild::Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int ForkedChild::Wait() {
    int status = 0;
    // waited_ is set only after a successful wait, so a second Wait gets -1.
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StoreTest::TearDown() {
    // Tests that never created the store file skip the integrity check.
    if (::access(path.c_str(), F_OK) == 0) {
        EXPECT_EQ(Shell(path, "PRAGMA integrity_check"), "ok");
    }
}

std::vector<std::string> RowsOf(HarvestStore& store, RunId run) {
    std::vector<std::string> rows;
    EXPECT_TRUE(store.ForEachRow(run, [&](const StoredRow& row) {
        rows.push_back(std::to_string(row.position) + "|" + row.detailUrlUtf8 + "|" + row.fieldsUtf8[0]);
        return true;
    })) << store.LastError();
    return rows;
}

}  // namespace tarvolin::test
