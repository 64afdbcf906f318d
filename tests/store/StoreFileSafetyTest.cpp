// The store touches only its own files: whatever TARVOLIN_STORE names (a link, a device, a fifo, a
// socket, another program's database) is refused or left as it was, and modes change only on a
// store of ours, never through a link to something else; the store's own folder is kept private.
// And the file alone, copied as a user copies it, holds what has ended.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "StoreTestSupport.h"
#include "store/HarvestStore.h"

namespace tarvolin::test {
namespace {

// Every name in a folder, links and special files included.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

int LinkModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

bool MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && ::chmod(path.c_str(), 0644) == 0;
}

// The rows of a run in a copied store file, read through a store of its own.
long long RowsOfCopy(const std::string& copy, RunId run) {
    HarvestStore store;
    if (store.Open(copy).kind != StoreOpening::Ok) return -1;
    long long rows = 0;
    store.ForEachRow(run, [&](const StoredRow&) { return ++rows, true; });
    return rows;
}

// A store of ours, closed, with its mode widened.
void MakeWideStore(const std::string& at) {
    {
        HarvestStore store;
        ASSERT_EQ(store.Open(at).kind, StoreOpening::Ok);
    }
    ASSERT_EQ(::chmod(at.c_str(), 0644), 0);
}

TEST_F(StoreTest, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& at)> make;  // false: cannot be made here, skipped
        const char* told;
    };
    const Case cases[] = {
        {"device node",
         [](const std::string& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "a character device"},
        {"fifo", [](const std::string& at) { return ::mkfifo(at.c_str(), 0644) == 0; }, "a fifo"},
        {"socket", MakeSocket, "a socket"},
        {"folder", [](const std::string& at) { return ::mkdir(at.c_str(), 0755) == 0; }, "a folder"},
        {"link to nothing", [](const std::string& at) { return ::symlink("nowhere", at.c_str()) == 0; },
         "a link to nothing"},
        {"link to a device node",
         [](const std::string& at) {
             const std::string device = at + ".device";
             return ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                    ::symlink(device.c_str(), at.c_str()) == 0;
         },
         "a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directories(folder));
        if (!c.make(path)) {
            std::printf("skipped %s: cannot be made here\n", c.name);
            continue;
        }
        const std::set<std::string> before = Names(folder);
        const int modeBefore = ModeOf(path);
        HarvestStore store;
        const StoreOpening opening = store.Open(path);
        EXPECT_EQ(opening.kind, StoreOpening::Failed);
        EXPECT_NE(opening.detail.find(c.told), std::string::npos) << opening.detail;
        EXPECT_EQ(ModeOf(path), modeBefore);
        EXPECT_EQ(Names(folder), before) << "no -journal, -wal or -shm beside it";
        EXPECT_EQ(store.BeginRun(Utf8Text("机械"), "site"), 0);
    }
    std::filesystem::remove_all(folder);  // no store to check at the end
}

TEST_F(StoreTest, ALinkIsFollowedOnlyToAStoreOfOursWhichIsMadePrivate) {
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    const std::string ours = scratch.path() + "/ours.sqlite3";
    MakeWideStore(ours);
    ASSERT_EQ(::symlink(ours.c_str(), path.c_str()), 0);
    const int linkMode = LinkModeOf(path);
    {
        HarvestStore store;
        const StoreOpening opening = store.Open(path);
        ASSERT_EQ(opening.kind, StoreOpening::Ok) << opening.detail;
        const RunId run = store.BeginRun(Utf8Text("机械"), "site");
        EXPECT_TRUE(store.AppendRow(run, 1, SampleUrl(1), SampleFields(1))) << store.LastError();
    }
    EXPECT_EQ(ModeOf(ours), 0600);
    EXPECT_EQ(LinkModeOf(path), linkMode);

    // Another program's database behind the link keeps its mode and its bytes.
    const std::string theirs = scratch.path() + "/theirs.sqlite3";
    ASSERT_EQ(Shell(theirs, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x')"), "");
    ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
    const std::string bytes = ReadFile(theirs);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink(theirs.c_str(), path.c_str()), 0);
    HarvestStore store;
    const StoreOpening opening = store.Open(path);
    EXPECT_EQ(opening.kind, StoreOpening::Failed);
    EXPECT_NE(opening.detail.find("left as it is"), std::string::npos) << opening.detail;
    EXPECT_EQ(ModeOf(theirs), 0644);
    EXPECT_EQ(ReadFile(theirs), bytes);
}

TEST_F(StoreTest, AnotherProgramsDatabaseKeepsItsMode) {
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_EQ(Shell(path, "CREATE TABLE contacts (name TEXT)"), "");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    HarvestStore store;
    EXPECT_EQ(store.Open(path).kind, StoreOpening::Failed);
    EXPECT_EQ(ModeOf(path), 0644);
}

TEST_F(StoreTest, TheStoresOwnFolderIsKeptPrivateAndAnotherOwnersIsLeftWithAWarning) {
    const ScopedEnvironment data("XDG_DATA_HOME", (scratch.path() + "/data").c_str());
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    {
        HarvestStore store;
        const StoreOpening opening = store.Open(path);
        ASSERT_EQ(opening.kind, StoreOpening::Ok) << opening.detail;
        EXPECT_TRUE(opening.warning.empty()) << opening.warning;
    }
    EXPECT_EQ(ModeOf(folder), 0700);

    // A shared folder (sticky, as /tmp is) is meant to be open: left alone, no warning.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    {
        HarvestStore store;
        const StoreOpening opening = store.Open(path);
        EXPECT_TRUE(opening.warning.empty()) << opening.warning;
    }
    EXPECT_EQ(ModeOf(folder), 01777);

    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    if (::chown(folder.c_str(), 4242, 4242) != 0) {
        std::printf("skipped another owner's folder: cannot give it away here\n");
        return;
    }
    HarvestStore store;
    const StoreOpening opening = store.Open(path);
    EXPECT_EQ(opening.kind, StoreOpening::Ok) << opening.detail;
    EXPECT_NE(opening.warning.find("belongs to another user"), std::string::npos) << opening.warning;
    EXPECT_EQ(ModeOf(folder), 0755);
}

// Only the store's own folder is ever tightened, and only by an open that may write: a folder the
// user named through TARVOLIN_STORE is theirs to set, whatever HOME looks like.
TEST_F(StoreTest, OnlyTheStoresOwnFolderIsTightened) {
    struct Case {
        const char* name;
        const char* home;               // under the case's folder
        const char* dataHome;           // under the case's folder; nullptr: unset
        const char* store;              // TARVOLIN_STORE under the case's folder; nullptr: unset
        std::vector<const char*> wide;  // folders made (or left) 0755 before the open
        bool storedBefore;              // the store exists before the open
        StoreUse use;
        std::vector<std::pair<const char*, int>> after;
    };
    const Case cases[] = {
        {"a user's folder named by TARVOLIN_STORE",
         "home",
         "data",
         "home/Documents/h.sqlite3",
         {"home", "home/Documents"},
         false,
         StoreUse::Write,
         {{"home", 0755}, {"home/Documents", 0755}}},
        {"the same folder opened to read",
         "home",
         "data",
         "home/Documents/h.sqlite3",
         {"home", "home/Documents"},
         true,
         StoreUse::Read,
         {{"home/Documents", 0755}}},
        {"a store in the home folder itself",
         "home",
         "data",
         "home/h.sqlite3",
         {"home"},
         false,
         StoreUse::Write,
         {{"home", 0755}}},
        {"a store in the home folder, HOME with a trailing slash",
         "home/",
         nullptr,
         "home/h.sqlite3",
         {"home"},
         false,
         StoreUse::Write,
         {{"home", 0755}}},
        {"the default folder",
         "home",
         "data",
         nullptr,
         {"data", "data/tarvolin"},
         false,
         StoreUse::Write,
         {{"data", 0755}, {"data/tarvolin", 0700}}},
        {"the default folder opened to read",
         "home",
         "data",
         nullptr,
         {"data", "data/tarvolin"},
         true,
         StoreUse::Read,
         {{"data/tarvolin", 0755}}},
        {"the default folder named by TARVOLIN_STORE",
         "home",
         "data",
         "data/tarvolin/other.sqlite3",
         {"data/tarvolin"},
         false,
         StoreUse::Write,
         {{"data/tarvolin", 0700}}},
        {"the default folder, HOME with a trailing slash",
         "home/",
         nullptr,
         nullptr,
         {"home", "home/.local", "home/.local/share", "home/.local/share/tarvolin"},
         false,
         StoreUse::Write,
         {{"home", 0755}, {"home/.local/share", 0755}, {"home/.local/share/tarvolin", 0700}}},
        {"folders made for the store",
         "home",
         "data",
         "home/new/deeper/h.sqlite3",
         {"home"},
         false,
         StoreUse::Write,
         {{"home", 0755}, {"home/new", 0700}, {"home/new/deeper", 0700}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = scratch.path() + "/case";
        std::filesystem::remove_all(root);
        auto at = [&](const char* relative) { return root + "/" + relative; };
        const ScopedEnvironment home("HOME", at(c.home).c_str());
        const ScopedEnvironment data("XDG_DATA_HOME", c.dataHome ? at(c.dataHome).c_str() : nullptr);
        const ScopedEnvironment store("TARVOLIN_STORE", c.store ? at(c.store).c_str() : nullptr);
        for (const char* wide : c.wide)
            ASSERT_TRUE(std::filesystem::create_directories(at(wide)) ||
                        std::filesystem::is_directory(at(wide)));
        if (c.storedBefore) {
            HarvestStore earlier;
            ASSERT_EQ(earlier.Open(HarvestStore::DefaultPath()).kind, StoreOpening::Ok);
        }
        for (const char* wide : c.wide) {
            ASSERT_EQ(::chmod(at(wide).c_str(), 0755), 0);
            ASSERT_EQ(ModeOf(at(wide)), 0755);
        }
        {
            HarvestStore opened;
            const StoreOpening opening = opened.Open(HarvestStore::DefaultPath(), c.use);
            ASSERT_EQ(opening.kind, StoreOpening::Ok) << opening.detail;
            EXPECT_TRUE(opening.warning.empty()) << opening.warning;
        }
        for (const auto& [name, mode] : c.after)
            EXPECT_EQ(ModeOf(at(name)), mode) << name;
        EXPECT_EQ(ModeOf(HarvestStore::DefaultPath()), 0600);
    }
}

// A run that has ended is in the store file itself, without its log, while the program still has
// the store open (as the window does after a run); once closed, every row is.
TEST_F(StoreTest, TheFileAloneHoldsAnEndedRunAndAfterCloseEveryRow) {
    HarvestStore store;
    ASSERT_EQ(store.Open(path).kind, StoreOpening::Ok);
    const RunId ended = store.BeginRun(Utf8Text("机械"), "site");
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(store.AppendRow(ended, i, SampleUrl(i), SampleFields(i)));
    ASSERT_TRUE(store.EndRun(ended, RunOutcome::Stopped));
    const RunId open = store.BeginRun(Utf8Text("五金"), "site");
    ASSERT_TRUE(store.AppendRow(open, 0, SampleUrl(100), SampleFields(100)));

    auto rowsInACopyOfTheFileAlone = [&](const std::string& name) {
        const std::string copy = scratch.path() + "/" + name;
        std::filesystem::copy_file(path, copy);
        return Shell(copy, "SELECT count(*) FROM sqlite_master WHERE type = 'table'") == "0"
                   ? std::string("no tables")
                   : std::to_string(RowsOfCopy(copy, ended)) + "+" + std::to_string(RowsOfCopy(copy, open));
    };
    EXPECT_EQ(rowsInACopyOfTheFileAlone("while-open.sqlite3").substr(0, 3), "20+");
    store.Close();
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(rowsInACopyOfTheFileAlone("closed.sqlite3"), "20+1");
}

}  // namespace
}  // namespace tarvolin::test
