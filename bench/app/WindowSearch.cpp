// One search through the window, offscreen, as bench_page_memory measures it: the window is
// shown, the keyword typed and Start clicked; the program ends when the run has. The site is
// TARVOLIN_SITE, the store TARVOLIN_STORE.
//   bench_window_search KEYWORD
#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "RunWindowActions.h"
#include "app/InterfaceFont.h"
#include "app/MainWindow.h"
#include "app/MessageBoxes.h"
#include "crawl/RunControl.h"
#include "crawl/RunRecording.h"
#include "crawl/StartSearch.h"
#include "shell/RunState.h"
#include "web/FetchPage.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tarvolin::UseInterfaceFont(application);
    tarvolin::CreateSharedSession();
    auto store = std::make_shared<tarvolin::HarvestStore>();
    store->Open(tarvolin::HarvestStore::DefaultPath());
    tarvolin::SetHarvestStore(store);

    tarvolin::MainWindow window(tarvolin::RunWindowActions());
    window.show();
    tarvolin::MessageBoxes::SetNextAnswer(tarvolin::BoxAnswer::Ok);  // the closing message
    window.findChild<QLineEdit*>(QStringLiteral("编辑框_搜索内容"))->setText(QString::fromUtf8(argv[1]));
    window.StartClicked();

    const int status = tarvolin::WaitFor(tarvolin::RunEnded, 600000) ? 0 : 1;
    tarvolin::EndRunForExit();
    window.CloseControls();
    tarvolin::SetHarvestStore(nullptr);
    tarvolin::DestroySharedSession();
    return status;
}
