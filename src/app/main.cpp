// Tarvolin: start-up, the window's message loop, and the end of the program.
#include <QApplication>
#include <QTimer>
#include <memory>

#include "app/ExitCleanup.h"
#include "app/HistoryDialog.h"
#include "app/InterfaceFont.h"
#include "app/MainWindow.h"
#include "app/QtTranslations.h"
#include "app/SecretStore.h"
#include "app/SettingsDialog.h"
#include "app/WindowSettings.h"
#include "auxiliary/SkinEngine.h"
#include "auxiliary/VersionCheck.h"
#include "crawl/BatchExportHook.h"
#include "crawl/Recovery.h"
#include "crawl/RunControl.h"
#include "crawl/RunRecording.h"
#include "crawl/SettingsUse.h"
#include "crawl/StartSearch.h"
#include "export/BatchExport.h"
#include "export/ManualExports.h"
#include "shell/RunState.h"
#include "web/FetchPage.h"

namespace {

// What the window's handlers call in the rest of the program.
tarvolin::WindowActions ProgramActions(const std::shared_ptr<tarvolin::WindowSettings>& settings) {
    tarvolin::WindowActions actions;
    const auto runOptions = [settings] { return tarvolin::RunOptionsFrom(settings->Current()); };
    actions.start = [runOptions](tarvolin::Controls& window) { tarvolin::StartSearch(window, runOptions()); };
    actions.pause = &tarvolin::PauseWorkers;
    actions.resume = &tarvolin::ResumeWorkers;
    actions.stop = &tarvolin::StopSearch;
    actions.runUnderWay = &tarvolin::SearchThreadAlive;
    actions.exportAll = &tarvolin::ExportAllColumns;
    actions.exportColumn = &tarvolin::ExportOneColumn;
    actions.applySkin = [](int skin) { tarvolin::ApplySkin(skin); };
    actions.detachSkin = &tarvolin::DetachSkin;
    actions.versionCheck = &tarvolin::StartVersionCheck;
    actions.showHistory = [runOptions](tarvolin::MainWindow& window) {
        tarvolin::HistoryDialog::ShowFor(window, runOptions);
    };
    actions.showSettings = [settings](tarvolin::MainWindow& window) { settings->Edit(window); };
    return actions;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tarvolin::UseInterfaceFont(application);
    // Qt's own buttons and dialogs speak the window's language.
    tarvolin::LoadQtTranslations(application);

    // 1. The one run state of the process.
    tarvolin::RunState::Instance();
    // 2. The shared HTTP session.
    tarvolin::CreateSharedSession();
    // 3. The exit clean-up, which also destroys the session.
    tarvolin::RegisterExitCleanup(&tarvolin::DestroySharedSession);
    tarvolin::SetBatchExportHook(&tarvolin::BatchExport);
    // 4. The skin engine library beside the program; a failed write leaves the old file in use.
    tarvolin::DeploySkinEngine();
    // 5. The session's receive buffers come from the ordinary heap: nothing to take here.

    // The harvest store, where every listed row is kept; a store that cannot be opened is told
    // of once the window shows, and the harvest then goes on without it.
    auto store = std::make_shared<tarvolin::HarvestStore>();
    const tarvolin::StoreOpening opening = store->Open(tarvolin::HarvestStore::DefaultPath());
    tarvolin::SetHarvestStore(store);

    // 6. The window. It is kept to the end of the process: threads still running after it has
    // closed may call it, and then get empty values.
    auto settings =
        std::make_shared<tarvolin::WindowSettings>(tarvolin::SettingsPath(), tarvolin::DesktopSecretStore());
    auto* window = new tarvolin::MainWindow(ProgramActions(settings));
    window->show();
    QTimer::singleShot(0, window, [window, store, opening, settings] {
        settings->Apply([window, settings] {
            return tarvolin::AskProxyPassword(window, QString::fromStdString(settings->Current().proxyUser));
        });
        tarvolin::ReportStoreOpening(*window, opening);
        tarvolin::OfferInterruptedRuns(*window, *store, [window, settings] {
            tarvolin::HistoryDialog::ShowFor(
                *window, [settings] { return tarvolin::RunOptionsFrom(settings->Current()); });
        });
    });

    // 7. The message loop, until the window has closed.
    const int status = application.exec();
    window->CloseControls();
    tarvolin::SetExitStatus(status);
    tarvolin::ExitCleanup();
    return status;
}
