// A second copy of the program for the tests, without a window:
//   crawl_harvest_helper harvest SITE KEYWORD   runs one search and prints the number of rows
//   crawl_harvest_helper hold NAME              takes the named mutex, prints "held", then waits
//   crawl_harvest_helper store-harvest SITE KEYWORD STORE
//                                               the same with the harvest store at STORE; prints
//                                               each row (its fields, tab-separated) as soon as it
//                                               is listed, then "done"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "crawl/RunRecording.h"
#include "crawl/StartSearch.h"
#include "platform/NamedMutex.h"
#include "shell/MemoryControls.h"
#include "shell/RunState.h"
#include "web/FetchPage.h"

namespace {

// Reports each row on standard output right after the list has it.
class ReportingControls : public tarvolin::MemoryControls {
public:
    void ScrollRowIntoView(int row) override {
        std::string line = "row";
        for (int column = 0; column < 7; ++column)
            line += "\t" + tarvolin::TextToUtf8(CellText(row, column));
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        MemoryControls::ScrollRowIntoView(row);
    }
};

void RunToTheEnd(tarvolin::MemoryControls& controls, const char* keyword) {
    controls.SetKeyword(tarvolin::Utf8Text(keyword));
    controls.SetAutoExportItem(tarvolin::Utf8Text("默认不自动导出"));
    tarvolin::StartSearch(controls);
    for (;;) {
        const tarvolin::WorkerHandle search = tarvolin::RunState::Instance().searchThread;
        if (!tarvolin::SearchUnderWay() && search && search->Finished()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int StoreHarvest(const char* site, const char* keyword, const char* storePath) {
    ::setenv("TARVOLIN_SITE", site, 1);
    tarvolin::CreateSharedSession();
    auto store = std::make_shared<tarvolin::HarvestStore>();
    if (store->Open(storePath).kind != tarvolin::StoreOpening::Ok) return 1;
    tarvolin::SetHarvestStore(store);
    ReportingControls controls;
    RunToTheEnd(controls, keyword);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

int Harvest(const char* site, const char* keyword) {
    ::setenv("TARVOLIN_SITE", site, 1);
    tarvolin::CreateSharedSession();
    tarvolin::MemoryControls controls;
    RunToTheEnd(controls, keyword);
    std::printf("%d\n", controls.RowCount());
    std::fflush(stdout);
    return 0;
}

int Hold(const char* name) {
    auto mutex = tarvolin::platform::NamedMutex::Open(name);
    tarvolin::platform::NamedMutex::Holding holding = mutex->Acquire();
    std::printf("%s\n", holding ? "held" : "failed");
    std::fflush(stdout);
    ::pause();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "harvest") == 0) return Harvest(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "store-harvest") == 0)
        return StoreHarvest(argv[2], argv[3], argv[4]);
    std::fprintf(
        stderr,
        "usage: crawl_harvest_helper harvest SITE KEYWORD | hold NAME | store-harvest SITE KEYWORD STORE\n");
    return 2;
}
