#pragma once

#include <string>

#include "crawl/StartSearch.h"
#include "store/StoreRecords.h"

namespace CLI {
class App;
}

namespace tarvolin::cli {

// What a search and a resumed run are told on the command line.
struct HarvestOptions {
    std::string keyword;  // UTF-8; a resumed run takes its own
    int every = 0;        // batch exports every N result pages; 0 none
    std::string exportDir;
    std::string out;
    std::string format = "csv";
    std::string site;
    bool quiet = false;
    bool yes = false;
    int delayMs = 0;
    std::string proxy;
    std::string proxyUser;  // USER:PASSWORD, or USER
    int retries = kDefaultRetries;
    bool verbose = false;
};

// Declares the options both commands share on command.
void DefineHarvestOptions(CLI::App& command, HarvestOptions& options);

// Runs one harvest to its end, a stop or a signal; resumeRun 0 begins a new run. The exit code.
int RunHarvest(const HarvestOptions& options, RunId resumeRun);

}  // namespace tarvolin::cli
