/*
 * Builds, for each store-window test, a temporary folder, a store file in it, the test site and a
 * shown MainWindow wired through RunWindowActions, and takes them all down afterwards. SetUp
 * creates the shared session first and hands the opened store to the crawl before the window is
 * made. TearDown goes the other way: it first ends any run and waits for the run and the detached
 * threads to finish, then deletes the history dialog, the window, the store and, last, the
 * session.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "RunWindowActions.h"
#include "TestSite.h"
#include "app/DetachedThreads.h"
#include "app/HistoryDialog.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "app/SaveDialogs.h"
#include "crawl/RunControl.h"
#include "crawl/RunRecording.h"
#include "crawl/StartSearch.h"
#include "shell/RunState.h"
#include "store/HarvestStore.h"
#include "web/FetchPage.h"

namespace tarvolin::testing {

// A folder of the test's own, removed with everything in it.
class TestFolder {
public:
    TestFolder() {
        // The array must be writable, because mkdtemp replaces the XXXXXX in it in place; if
        // mkdtemp fails, path_ stays empty.
        char name[] = "/tmp/tarvolin-app-XXXXXX";
        path_ = ::mkdtemp(name) ? name : "";
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The real window wired to the crawl as the program wires it, over a store in a folder of the
// test's own and the test site.
class StoreWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateSharedSession();
        site.Use();
        MessageBoxes::ClearNextAnswers();
        MessageBoxes::ClearLog();
        SaveDialogs::ClearNextResults();
        SaveDialogs::ClearLog();
        store = std::make_shared<HarvestStore>();
        ASSERT_EQ(store->Open(StorePath()).kind, StoreOpening::Ok);
        SetHarvestStore(store);
        window = std::make_unique<MainWindow>(RunWindowActions());
        window->show();
    }

    void TearDown() override {
        // The run is ended and any held site request is let go before the wait, so that a run
        // blocked on a held page can finish.
        EndRunForExit();
        site.Release();
        EXPECT_TRUE(WaitFor(RunEnded));
        EXPECT_TRUE(WaitFor([] { return DetachedThreads::Running() == 0; }));
        // history is a QPointer, which becomes null once the dialog is destroyed elsewhere, and
        // deleting null does nothing.
        delete history.data();
        window.reset();
        SetHarvestStore(nullptr);
        store.reset();
        DestroySharedSession();
    }

    std::string StorePath() const { return folder.Path("harvest.sqlite3"); }
    HistoryDialog& History() {
        history = HistoryDialog::ShowFor(*window, [] { return RunOptions(); });
        return *history;
    }
    std::string Panel(int panel) const { return window->PanelLabelText(panel).toStdString(); }

    TestFolder folder;
    TestSite site;
    std::shared_ptr<HarvestStore> store;
    std::unique_ptr<MainWindow> window;
    QPointer<HistoryDialog> history;
};

}  // namespace tarvolin::testing
