// The row-by-row .xlsx file: complete under its name or not there at all, and a failure at the end
// told once, in the program's words, with the reason the system gave for it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>

#include "ExportTestSupport.h"
#include "platform/XlsxRows.h"

namespace tarvolin::platform {
namespace {

using test::FileExists;
using test::ScratchFolder;

constexpr std::array<std::string_view, 2> kRow = {"深圳市第一电子有限公司", "+86 755 2600 0001"};

std::unique_ptr<XlsxRows> BookWithRows(const std::string& path, int rows) {
    std::string error;
    auto book = XlsxRows::Create(path, &error);
    EXPECT_TRUE(book) << error;
    for (int row = 0; book && row < rows; ++row)
        EXPECT_TRUE(book->AddRow(kRow));
    return book;
}

TEST(XlsxRows, ACommittedFileHoldsItsRowsUnderItsName) {
    ScratchFolder folder;
    const std::string path = folder.File("rows.xlsx");
    auto book = BookWithRows(path, 3);
    ASSERT_TRUE(book);
    std::string error;
    ASSERT_TRUE(book->Commit(&error)) << error;
    const test::XlsxContent content = test::ReadXlsx(path);
    ASSERT_TRUE(content.read);
    EXPECT_EQ(content.cells.at("A3").value, kRow[0]);
    EXPECT_EQ(content.cells.at("B3").value, kRow[1]);
    EXPECT_EQ(content.cells.count("A4"), 0u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"rows.xlsx"});
}

// Two books for one name (a batch and a manual export, say) each write a file of their own; the
// later commit is the file under the name, whole.
TEST(XlsxRows, TwoBooksForOneNameDoNotShareAFile) {
    ScratchFolder folder;
    const std::string path = folder.File("rows.xlsx");
    auto first = BookWithRows(path, 3);
    auto second = BookWithRows(path, 5);
    ASSERT_TRUE(first && second);
    std::string error;
    ASSERT_TRUE(first->Commit(&error)) << error;
    ASSERT_TRUE(second->Commit(&error)) << error;
    const test::XlsxContent content = test::ReadXlsx(path);
    ASSERT_TRUE(content.read);
    EXPECT_EQ(content.cells.count("A5"), 1u);
    EXPECT_EQ(content.cells.count("A6"), 0u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"rows.xlsx"});
}

TEST(XlsxRows, AFileThatCannotBeBegunIsToldAtOnce) {
    ScratchFolder folder;
    const std::string path = folder.File("missing/rows.xlsx");
    std::string error;
    EXPECT_EQ(XlsxRows::Create(path, &error), nullptr);
    EXPECT_EQ(error, path + ": the spreadsheet could not be written (No such file or directory)");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

// What goes wrong between the first row and the end: the export fails with the system's reason,
// leaves nothing under the name, and the spreadsheet writer adds no line of its own.
TEST(XlsxRows, AFailureAtTheEndIsToldWithItsReasonInOurWords) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& path)> meanwhile;
        const char* reason;
    };
    const Case cases[] = {
        {"the folder was removed",
         [](const std::string& folder, const std::string&) { std::filesystem::remove_all(folder); },
         "No such file or directory"},
        {"a folder took the name",
         [](const std::string&, const std::string& path) { std::filesystem::create_directory(path); },
         "Is a directory"},
        {"the folder was renamed",
         [](const std::string& folder, const std::string&) {
             std::filesystem::rename(folder, folder + "-renamed");
         },
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string folder = scratch.File("exports");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string path = folder + "/rows.xlsx";
        auto book = BookWithRows(path, 50);
        ASSERT_TRUE(book);
        c.meanwhile(folder, path);
        std::string error;
        testing::internal::CaptureStderr();
        const bool committed = book->Commit(&error);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(committed);
        EXPECT_EQ(error, path + ": the spreadsheet could not be written (" + c.reason + ")");
        EXPECT_EQ(told, "");
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
        if (std::filesystem::exists(folder)) {
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
                << "only what was in the way";
        }
        if (std::filesystem::exists(folder + "-renamed")) {
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder + "-renamed"), {}), 0)
                << "no temporary file left behind where the folder went";
        }
    }
}

// Standard error belongs to the whole process: while files are written, every line another thread
// writes there arrives.
TEST(XlsxRows, OtherThreadsLinesOnStandardErrorAllArrive) {
    ScratchFolder folder;
    std::atomic<bool> writing{true};
    int lines = 0;
    testing::internal::CaptureStderr();
    std::thread other([&] {
        for (; writing; ++lines) {
            const std::string line = "line " + std::to_string(lines) + "\n";
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        }
    });
    for (int file = 0; file < 20; ++file) {
        auto book = BookWithRows(folder.File(std::to_string(file) + ".xlsx"), 20);
        std::string error;
        EXPECT_TRUE(book && book->Commit(&error)) << error;
    }
    writing = false;
    other.join();
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_GT(lines, 0);
    // Every line, in order, and nothing else: the first one that went missing is named.
    std::istringstream arrived(told);
    std::string line;
    int next = 0;
    while (std::getline(arrived, line) && line == "line " + std::to_string(next))
        ++next;
    EXPECT_EQ(next, lines) << "line " << next << " is missing or out of place";
    EXPECT_TRUE(arrived.eof()) << "found instead: " << line;
}

// A write that fails inside the writer itself (here the file size limit, as a full disk would):
// the reason is the one the failed write set, not whatever came after it.
TEST(XlsxRows, AWriteThatFailsInsideTheWriterKeepsItsReason) {
    ScratchFolder folder;
    const std::string path = folder.File("rows.xlsx");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        auto book = XlsxRows::Create(path, &error);
        for (int row = 0; book && row < 2000; ++row)
            book->AddRow(kRow);
        if (book && !book->Commit(&error)) [[maybe_unused]]
            const ssize_t written = ::write(report[1], error.data(), error.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string error;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(error, path + ": the spreadsheet could not be written (File too large)");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvolin::platform
