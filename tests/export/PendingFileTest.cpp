// A file written beside its target and put in place whole: what each way of ending leaves behind.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ExportTestSupport.h"
#include "platform/PendingFile.h"

namespace tarvolin::platform {
namespace {

using test::ScratchFolder;

// Reads the whole file as bytes so the CRLF and UTF-8 in it compare exactly.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Throws if the folder is missing, so callers check that it exists first.
std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Write(const PendingFile& file, const std::string& text) {
    // True only when one write call took every byte.
    return ::write(file.Descriptor(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(PendingFile, OnlyAKeptFileIsThereAndOnlyUnderItsName) {
    struct Case {
        const char* name;
        // Runs between writing and Keep, to change the folder under the pending file.
        std::function<void(const std::string& folder)> meanwhile;
        bool kept;
        const char* left;  // the folder the rows may be in afterwards
    };
    // Keep succeeds only when the folder is still where it was; removing or renaming it must make
    // Keep fail.
    const Case cases[] = {
        {"kept", [](const std::string&) {}, true, "out"},
        {"the folder removed", [](const std::string& folder) { std::filesystem::remove_all(folder); }, false,
         "out"},
        {"the folder renamed",
         [](const std::string& folder) { std::filesystem::rename(folder, folder + "-renamed"); }, false,
         "out-renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string folder = scratch.File("out");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string target = folder + "/rows.csv";
        {
            // Scoped so the PendingFile is destroyed before the checks, which therefore also cover
            // what its destructor leaves.
            PendingFile file;
            ASSERT_TRUE(file.Create(target));
            ASSERT_TRUE(Write(file, "公司,电话\r\n"));
            EXPECT_FALSE(std::filesystem::exists(target)) << "not there before it is whole";
            c.meanwhile(folder);
            std::string reason;
            EXPECT_EQ(file.Keep(&reason), c.kept) << reason;
        }
        const std::string left = scratch.File(c.left);
        if (c.kept) {
            EXPECT_EQ(Contents(target), "公司,电话\r\n");
            EXPECT_EQ(EntriesOf(left), std::vector<std::string>{"rows.csv"});
        } else if (std::filesystem::exists(left)) {
            EXPECT_EQ(EntriesOf(left), std::vector<std::string>{}) << "nothing left behind";
        }
    }
}

TEST(PendingFile, TwoFilesForOneTargetAreTwoFilesAndOneNotKeptGoes) {
    ScratchFolder folder;
    const std::string target = folder.File("rows.csv");
    PendingFile first, second;
    ASSERT_TRUE(first.Create(target));
    // Two pending files for one target do not collide; each writes its own.
    ASSERT_TRUE(second.Create(target));
    ASSERT_TRUE(Write(first, "first"));
    ASSERT_TRUE(Write(second, "second"));
    std::string reason;
    ASSERT_TRUE(second.Keep(&reason)) << reason;
    // Discarding the unkept one after the other was kept leaves the kept contents and no extra
    // entry.
    first.Discard();
    EXPECT_EQ(Contents(target), "second");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"rows.csv"});
}

TEST(PendingFile, AFolderThatIsNotThereFailsAtOnce) {
    ScratchFolder folder;
    PendingFile file;
    EXPECT_FALSE(file.Create(folder.File("missing/rows.csv")));
    std::string reason;
    // Keep after a failed Create also fails and creates nothing.
    EXPECT_FALSE(file.Keep(&reason));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvolin::platform
