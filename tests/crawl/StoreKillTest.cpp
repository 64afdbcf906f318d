// A harvest killed at any moment loses no row that was listed: a second copy of the program
// harvests into a store of the test's own and reports each row as the list gets it; the test kills
// it at random moments and then reads the store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "ChildProcess.h"
#include "TestSite.h"
#include "store/HarvestStore.h"

namespace tarvolin::testing {
namespace {

using namespace std::chrono_literals;

std::string RowLine(const StoredRow& row) {
    std::string line = "row";
    for (const std::string& field : row.fieldsUtf8)
        line += "\t" + field;
    return line;
}

TEST(StoreKillTest, KillingAHarvestAtAnyMomentLosesNoListedRow) {
    TestSite site;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvolin-kill-" + std::to_string(::getpid()));
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    int kills = 0;
    int killedWithRows = 0;
    for (int round = 0; kills < 24 && std::chrono::steady_clock::now() < deadline; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove_all(folder);
        const std::string store = (folder / "harvest.sqlite3").string();
        ChildProcess child({CRAWL_HELPER, "store-harvest", site.Address(), "灯具@pages=4", store});

        // Kill after a random number of rows, and a random moment after that.
        const std::size_t wanted = random() % 40;
        std::vector<std::string> reported;
        bool done = false;
        while (reported.size() < wanted) {
            const std::string line = child.ReadLine();
            if (line.empty() || line == "done") {
                done = !line.empty();
                break;
            }
            reported.push_back(line);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        child.Kill();
        for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine()) {
            if (line == "done")
                done = true;
            else
                reported.push_back(line);
        }
        child.Wait();
        if (done) continue;  // the harvest ended before the kill: not a kill at all
        ++kills;

        HarvestStore read;
        ASSERT_EQ(read.Open(store).kind, StoreOpening::Ok) << "the store must pass its integrity check";
        const std::vector<RunRecord> runs = read.Runs();
        if (reported.empty() && runs.empty()) continue;  // killed before the run began
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].outcome, RunOutcome::Interrupted);
        std::map<std::string, int> stored;
        ASSERT_TRUE(read.ForEachRow(runs[0].id, [&](const StoredRow& row) {
            ++stored[RowLine(row)];
            return true;
        }));
        for (const auto& [line, count] : stored)
            EXPECT_EQ(count, 1) << "stored twice: " << line;
        for (const std::string& line : reported)
            EXPECT_EQ(stored.count(line), 1u) << "listed but not stored: " << line;
        // At most the row whose commit had returned but whose listing the kill cut short.
        EXPECT_LE(stored.size(), reported.size() + 1);
        if (!reported.empty()) ++killedWithRows;
    }
    std::filesystem::remove_all(folder);
    EXPECT_GE(kills, 20);
    EXPECT_GE(killedWithRows, 10);
}

}  // namespace
}  // namespace tarvolin::testing
