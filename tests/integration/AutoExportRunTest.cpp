#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ExportTestSupport.h"
#include "SiteContent.h"
#include "SiteServer.h"
#include "XlsxReader.h"
#include "crawl/BatchExportHook.h"
#include "crawl/RunControl.h"
#include "crawl/StartSearch.h"
#include "export/BatchExport.h"
#include "export/ExportClock.h"
#include "platform/Folders.h"
#include "platform/Spreadsheet.h"
#include "shell/MemoryControls.h"
#include "shell/RunState.h"
#include "web/FetchPage.h"

namespace tarvolin {
namespace {

using Cells = std::map<std::string, std::string>;

const char* const kHeaders[] = {"公司名", "联系人", "电话", "手机", "传真", "邮件", "地址"};
constexpr int kColumns = 7;
constexpr int kRowsPerBatch = 25;
constexpr const char* kKeyword = "灯具@pages=5";
constexpr int kPages = 5;
// The batch files carry this time; no other test stamps its files with it.
constexpr int kHour = 22, kMinute = 48, kSecond = 31;
constexpr const char* kStamp = "22时48分31";

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool RunEnded() {
    const WorkerHandle search = RunState::Instance().searchThread;
    return !SearchUnderWay() && (!search || search->Finished());
}

std::string BatchFile(int number) {
    return platform::RunDirectory() + "/导出表格/第" + std::to_string(number) + "次数据导出  " + kStamp +
           "秒.xlsx";
}

std::string Column(int column) {
    return std::string(1, static_cast<char>('A' + column));
}

// The text cells of a workbook's first sheet, read back by an independent reader.
Cells TextCells(const std::string& path) {
    const test::XlsxContent content = test::ReadXlsx(path);
    EXPECT_TRUE(content.read) << "not a readable workbook: " << path;
    Cells cells;
    for (const auto& [coordinate, cell] : content.cells) {
        EXPECT_TRUE(cell.kind == "s" || cell.kind == "inlineStr")
            << coordinate << " is of kind " << cell.kind;
        cells[coordinate] = cell.value;
    }
    return cells;
}

// What the run's hook saw as each batch export began.
struct BatchCall {
    int offset = 0;    // batchExportOffset
    int rowCount = 0;  // rows in the list
    int n = 0;
    bool toListEnd = false;
};

// A whole search run against the bundled site on 127.0.0.1:0 with the window in memory. The
// process-wide state the run and the exports use is reset before and after, and the batch files
// the run writes are removed again.
class AutoExportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site_.Start(0));
        if (const char* previous = std::getenv("TARVOLIN_SITE")) previousSite_ = previous;
        ::setenv("TARVOLIN_SITE", site_.Address().c_str(), 1);
        CreateSharedSession();
        ResetRunState();
        platform::SetSpreadsheetAvailable(true);
        SetExportClock([] { return test::Moment(kHour, kMinute, kSecond); });
        SetBatchExportHook([this](Controls& window, int n, bool toListEnd) {
            {
                std::lock_guard lock(callsMutex_);
                calls_.push_back({RunState::Instance().batchExportOffset, window.RowCount(), n, toListEnd});
            }
            BatchExport(window, n, toListEnd);
        });
        folderExisted_ = std::filesystem::exists(ExportFolder());
        RemoveBatchFiles();
    }

    void TearDown() override {
        // Leave no run behind, whatever the test's outcome.
        EndRunForExit();
        EXPECT_TRUE(WaitUntil(RunEnded, std::chrono::seconds(30)));
        SetBatchExportHook(nullptr);
        SetExportClock({});
        DestroySharedSession();
        site_.Stop();
        if (previousSite_)
            ::setenv("TARVOLIN_SITE", previousSite_->c_str(), 1);
        else
            ::unsetenv("TARVOLIN_SITE");
        RemoveBatchFiles();
        std::error_code ignored;
        if (!folderExisted_) std::filesystem::remove(ExportFolder(), ignored);  // only when empty
        ResetRunState();
    }

    std::vector<BatchCall> Calls() {
        std::lock_guard lock(callsMutex_);
        return calls_;
    }

    MemoryControls controls;

private:
    static std::string ExportFolder() { return platform::RunDirectory() + "/导出表格"; }
    static void ResetRunState() {
        RunState::Instance().ResetBatchExports();
        RunState::Instance().exportOutcome = 0;
    }
    static void RemoveBatchFiles() {
        std::error_code ignored;
        for (int number = 1; number <= kPages + 1; ++number)
            std::filesystem::remove(BatchFile(number), ignored);
    }

    demosite::SiteServer site_;
    std::optional<std::string> previousSite_;
    bool folderExisted_ = false;
    std::mutex callsMutex_;
    std::vector<BatchCall> calls_;
};

// The data rows of a batch file in sheet order (sheet rows 2 on), each as its seven cells; an
// empty field is an empty cell. Checks the header row on the way.
std::vector<std::vector<std::string>> BatchRows(const std::string& path) {
    const Cells cells = TextCells(path);
    for (int c = 0; c < kColumns; ++c) {
        const auto header = cells.find(Column(c) + "1");
        EXPECT_TRUE(header != cells.end() && header->second == kHeaders[c]) << path;
    }
    int lastRow = 1;
    for (const auto& [coordinate, value] : cells)
        lastRow = std::max(lastRow, std::stoi(coordinate.substr(1)));
    std::vector<std::vector<std::string>> rows(lastRow - 1, std::vector<std::string>(kColumns));
    for (const auto& [coordinate, value] : cells) {
        const int row = std::stoi(coordinate.substr(1));
        if (row >= 2) rows[row - 2][coordinate[0] - 'A'] = value;
    }
    return rows;
}

// The site's companies on pages 1 … lastPage, as the run lists them, sorted.
std::vector<std::vector<std::string>> SiteRows(const demosite::Catalogue& catalogue, int lastPage) {
    std::vector<std::vector<std::string>> rows;
    const int end = std::min(catalogue.total, demosite::Catalogue::FirstOnPage(lastPage + 1));
    for (int n = 0; n < end; ++n) {
        const demosite::CompanyFields fields = demosite::ExpectedCompany(kKeyword, n);
        rows.emplace_back(fields.begin(), fields.end());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::vector<std::string>> SortedUtf8(const std::vector<std::vector<Text>>& rows) {
    std::vector<std::vector<std::string>> sorted;
    for (const std::vector<Text>& row : rows) {
        std::vector<std::string> cells;
        for (const Text& cell : row)
            cells.push_back(TextToUtf8(cell));
        sorted.push_back(std::move(cells));
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Every listed row reaches exactly one file, in list order, and no file holds rows past the
// list's end (the last page lists fewer than 25 companies).
TEST_F(AutoExportRunTest, EveryPageExportsEveryRowNotYetInAFile) {
    const demosite::Catalogue catalogue = demosite::CatalogueFor(kKeyword, {});
    ASSERT_EQ(catalogue.pages, kPages);
    ASSERT_LT(catalogue.CompaniesOnPage(kPages), kRowsPerBatch);

    controls.SetKeyword(Utf8Text(kKeyword));
    controls.SetAutoExportItem(Utf8Text("1"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil(RunEnded, std::chrono::seconds(120))) << "the run did not end";

    const std::vector<std::vector<Text>> rows = controls.Rows();
    ASSERT_EQ(SortedUtf8(rows), SiteRows(catalogue, catalogue.pages));
    const std::vector<MessageBoxSpec> boxes = controls.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(TextToUtf8(boxes[0].text),
              "搜索完毕！共搜索到：【" + std::to_string(rows.size()) + " 】条数据！！");

    const std::vector<BatchCall> calls = Calls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kPages));
    std::vector<std::vector<std::string>> exported;
    for (int k = 0; k < kPages; ++k) {
        SCOPED_TRACE("batch " + std::to_string(k + 1));
        EXPECT_EQ(calls[k].n, 1);
        EXPECT_EQ(calls[k].offset, k * kRowsPerBatch);  // the offset keeps its 25 rows a page
        ASSERT_EQ(calls[k].rowCount, static_cast<int>(SiteRows(catalogue, k + 1).size()));
        const std::vector<std::vector<std::string>> batch = BatchRows(BatchFile(k + 1));
        EXPECT_EQ(static_cast<int>(exported.size() + batch.size()), calls[k].rowCount)
            << "a file holds exactly the rows listed since the last one";
        exported.insert(exported.end(), batch.begin(), batch.end());
    }
    std::vector<std::vector<std::string>> listed;
    for (const std::vector<Text>& row : rows) {
        listed.emplace_back();
        for (const Text& cell : row)
            listed.back().push_back(TextToUtf8(cell));
    }
    EXPECT_EQ(exported, listed);
    EXPECT_FALSE(std::filesystem::exists(BatchFile(kPages + 1)));
    EXPECT_EQ(RunState::Instance().exportOutcome, 3);
    EXPECT_EQ(RunState::Instance().batchExportOffset, 0);  // a run that ends normally starts the next afresh
}

// Every 2 pages over 5: pages 1-2 and 3-4 go to files as they pass, and the rows of page 5 to one
// more file when the run ends, numbered next and named alike. Every listed row is in exactly one.
TEST_F(AutoExportRunTest, TheRowsAfterTheLastFullIntervalGoToOneMoreFile) {
    const demosite::Catalogue catalogue = demosite::CatalogueFor(kKeyword, {});
    ASSERT_EQ(catalogue.pages, kPages);
    controls.SetKeyword(Utf8Text(kKeyword));
    controls.SetAutoExportItem(Utf8Text("2"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil(RunEnded, std::chrono::seconds(120))) << "the run did not end";

    const std::vector<BatchCall> calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].toListEnd);
    EXPECT_FALSE(calls[1].toListEnd);
    EXPECT_TRUE(calls[2].toListEnd);
    std::vector<std::vector<std::string>> exported;
    for (int number = 1; number <= 3; ++number) {
        const std::vector<std::vector<std::string>> batch = BatchRows(BatchFile(number));
        EXPECT_FALSE(batch.empty()) << number;
        exported.insert(exported.end(), batch.begin(), batch.end());
    }
    EXPECT_FALSE(std::filesystem::exists(BatchFile(4)));
    std::vector<std::vector<std::string>> listed;
    for (const std::vector<Text>& row : controls.Rows()) {
        listed.emplace_back();
        for (const Text& cell : row)
            listed.back().push_back(TextToUtf8(cell));
    }
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(catalogue.total));
    EXPECT_EQ(exported, listed);
}

// A run stopped part-way puts the rows it listed since its last file into one more file.
TEST_F(AutoExportRunTest, AStoppedRunWritesItsLastRowsToo) {
    controls.SetKeyword(Utf8Text(kKeyword));
    controls.SetAutoExportItem(Utf8Text("3"));
    StartSearch(controls);
    ASSERT_TRUE(WaitUntil([&] { return controls.RowCount() >= 30; }, std::chrono::seconds(60)));
    StopSearch(controls);
    ASSERT_TRUE(WaitUntil(RunEnded, std::chrono::seconds(30)));

    std::vector<std::vector<std::string>> exported;
    for (int number = 1; std::filesystem::exists(BatchFile(number)); ++number) {
        const std::vector<std::vector<std::string>> batch = BatchRows(BatchFile(number));
        exported.insert(exported.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(exported.size(), static_cast<std::size_t>(controls.RowCount()));
    ASSERT_FALSE(Calls().empty());
    EXPECT_TRUE(Calls().back().toListEnd);
}

}  // namespace
}  // namespace tarvolin
