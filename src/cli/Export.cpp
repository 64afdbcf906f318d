/*
 * Implements the export subcommand. It picks stored rows by one run id, by --all or by --keyword,
 * optionally one per company, and writes them to an .xlsx or .csv file, or as csv to standard
 * output when FILE is "-". Execute checks the argument count and the file name before opening the
 * store, so usage errors exit kUsage without touching it. File exports go through
 * ExportStoredRows, while the standard-output path streams the rows itself through PrintRows.
 * Every failure prints one line to standard error and exits kFailed.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "cli/RowFormat.h"
#include "cli/StoreAccess.h"
#include "export/RowFile.h"
#include "export/SafeCells.h"
#include "export/StoredRowsExport.h"

namespace tarvolin::cli {

namespace {

constexpr const char* kExportUsage =
    "Usage: tarvolin-cli export RUN|--all|--keyword K [--unique] FILE (- for csv on standard output)\n";

// Stored rows as csv lines on standard output, the header with the first row so that no rows
// print nothing.
bool PrintRows(HarvestStore& store, const StoredRowsChoice& choice, long long* rows, bool* written) {
    // The visitor returns whether its line was fully written, so a short write is handed back to
    // ForEachChosenRow as false.
    const HarvestStore::RowVisitor visit = [&](const StoredRow& row) {
        if ((*rows)++ == 0) std::fputs(HeaderLine(RowFormat::Csv).c_str(), stdout);
        const std::string line = RowLine(RowFormat::Csv, FieldsOf(row));
        *written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
        return *written;
    };
    // read tells whether the walk through the store succeeded, and *written separately tells
    // whether the output and its final flush did, so the caller can tell a store error from broken
    // output.
    const bool read = ForEachChosenRow(store, choice, visit);
    *written = *written && std::fflush(stdout) == 0;
    return read;
}

class Export : public Command {
public:
    std::string Name() const override { return "export"; }
    std::string Description() const override {
        return "Write the rows of a stored run (or --all runs, or a --keyword's runs) to FILE.xlsx or "
               "FILE.csv";
    }
    void Define(CLI::App& command) override {
        command
            .add_option("RUN_OR_FILE", arguments_,
                        "RUN FILE, or FILE with --all or --keyword; FILE - writes csv to standard output")
            ->required()
            ->expected(1, 2);
        command.add_flag("--all", all_, "Rows of every stored run, oldest first");
        command.add_option("--keyword", keyword_, "Rows of the runs for this keyword");
        command.add_flag("--unique", unique_,
                         "One row per company (same detail page, or same name and telephone)");
    }
    int Execute() override {
        // The export is byRun when neither --all nor --keyword is given, and then RUN FILE are
        // needed, else FILE alone. For example, "export 7 out.csv" is byRun, and "export --all 7
        // out.csv" exits kUsage.
        const bool byRun = !all_ && keyword_.empty();
        if (arguments_.size() != (byRun ? 2u : 1u) || (byRun && !ParseRunId(arguments_[0]))) {
            std::fprintf(stderr,
                         "tarvolin-cli: export needs RUN FILE, --all FILE or --keyword K FILE\n"
                         "%s",
                         kExportUsage);
            return kUsage;
        }
        const std::string& path = arguments_.back();
        RowFile::Kind kind;
        // With "-" the extension check is skipped, and kind is left unset and not read.
        if (path != "-" && !RowFile::KindOf(path, kind)) {
            std::fprintf(stderr, "tarvolin-cli: %s: the file name must end in .xlsx or .csv\n%s",
                         path.c_str(), kExportUsage);
            return kUsage;
        }
        const std::shared_ptr<HarvestStore> store = OpenExistingStore();
        if (!store) return kFailed;
        StoredRowsChoice choice;
        choice.unique = unique_;
        if (byRun) {
            choice.run = *ParseRunId(arguments_[0]);
            // An unknown run ends with kFailed before any file is written.
            if (!FindRun(*store, choice.run)) return kFailed;
        } else if (!keyword_.empty()) {
            choice.keyword = Utf8Text(keyword_);
        }
        if (path == "-") {
            long long rows = 0;
            bool written = true;
            if (!PrintRows(*store, choice, &rows, &written)) return Failed(store->LastError());
            if (!written) return Failed("standard output cannot be written");
            // Zero rows counts as a failure, as it does on the file path, where nothingStored
            // means no file was written.
            if (rows == 0) return Failed(NothingStored());
            return kDone;
        }
        const StoredRowsExportResult result = ExportStoredRows(*store, choice, path);
        if (!result.written)
            return Failed(result.nothingStored ? NothingStored() + "; no file was written" : result.error);
        if (!result.notice.empty()) std::fprintf(stderr, "tarvolin-cli: %s\n", result.notice.c_str());
        std::fprintf(stderr, "%lld rows written to %s\n", result.rows, path.c_str());
        return kDone;
    }

private:
    // Names the chosen rows in the failure message, with the keyword taking precedence over --all
    // just as it does in the choice.
    std::string NothingStored() const {
        if (!keyword_.empty()) return "there are no stored rows for the keyword " + ListingField(keyword_);
        if (all_) return "there are no stored rows";
        return "run " + arguments_[0] + " has no stored rows";
    }
    static int Failed(const std::string& reason) {
        std::fprintf(stderr, "tarvolin-cli: %s\n", reason.c_str());
        return kFailed;
    }
    std::vector<std::string> arguments_;
    bool all_ = false;
    std::string keyword_;
    bool unique_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() {
    return std::make_unique<Export>();
}

}  // namespace tarvolin::cli
