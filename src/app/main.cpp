// Tarvolin: start-up, the window's message loop, and the end of the program.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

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
#include "shell/BuildConstants.h"
#include "shell/RunState.h"
#include "web/FetchPage.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether an X server listens on a local display (":0", ":1.0"); other forms are left to Qt.
bool LocalDisplayAnswers(const std::string& display) {
    if (display.empty() || display[0] != ':') return true;
    const std::string number = display.substr(1, display.find('.') - 1);
    const std::string socketPath = "/tmp/.X11-unix/X" + number;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) return true;
    std::strcpy(address.sun_path, socketPath.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return answers;
}

// --help and --version, and a start without a display, answered before Qt, which would abort:
// the exit code, or nothing when the window is to open.
std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--version") {
            std::printf("tarvolin %s\n", tarvolin::ProgramVersion());
            return 0;
        }
        if (argument == "--help" || argument == "-h") {
            std::printf(
                "Usage: tarvolin [--help] [--version]\n"
                "Opens the Tarvolin window: type a keyword and press 开始搜索 to harvest company\n"
                "records from the directory site. tarvolin-cli does the same without a window.\n"
                "See tarvolin(1) and tarvolin-cli(1).\n");
            return 0;
        }
    }
    if (!Environment("QT_QPA_PLATFORM").empty() || !Environment("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    const std::string display = Environment("DISPLAY");
    if (!display.empty() && LocalDisplayAnswers(display)) return std::nullopt;
    std::fprintf(stderr, "tarvolin: no display to open the window on%s; tarvolin-cli works without one\n",
                 display.empty() ? " (DISPLAY is not set)" : (" (" + display + " does not answer)").c_str());
    return 1;
}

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
    if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv)) return *answered;
    QApplication application(argc, argv);
    tarvolin::UseInterfaceFont(application);
    // Qt's own buttons and dialogs speak the window's language.
    tarvolin::LoadQtTranslations(application);

    // 1. The one run state of the process.
    tarvolin::RunState::Instance();
    // 2. The shared HTTP session.
    tarvolin::CreateSharedSession();
    // 3. The exit clean-up, which also destroys the session.
    // Once the run's threads have ended, the store is closed too: its file alone then holds every row.
    tarvolin::RegisterExitCleanup([] {
        tarvolin::DestroySharedSession();
        tarvolin::CloseHarvestStore();
    });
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
    const tarvolin::WindowActions actions = ProgramActions(settings);
    auto* window = new tarvolin::MainWindow(actions);
    window->show();
    QTimer::singleShot(0, window, [window, store, opening, settings, showHistory = actions.showHistory] {
        settings->Apply([window, settings] {
            return tarvolin::AskProxyPassword(window, QString::fromStdString(settings->Current().proxyUser));
        });
        tarvolin::ReportStoreOpening(*window, opening);
        tarvolin::OfferInterruptedRuns(*window, *store, [window, showHistory] { showHistory(*window); });
    });

    // 7. The message loop, until the window has closed.
    const int status = application.exec();
    window->CloseControls();
    tarvolin::SetExitStatus(status);
    tarvolin::ExitCleanup();
    return status;
}
