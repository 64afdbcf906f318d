#include <CLI/CLI.hpp>

#include <cstdio>
#include <unordered_set>

#include "cli/Command.h"
#include "cli/ExitCode.h"
#include "cli/RowFormat.h"
#include "cli/StoreAccess.h"
#include "export/RowFile.h"
#include "export/SafeCells.h"

namespace tarvolin::cli {

namespace {

constexpr const char* kExportUsage =
    "Usage: tarvolin-cli export RUN|--all|--keyword K [--unique] FILE (- for csv on standard output)\n";

// Where the rows go: a file renamed into place when complete, or csv lines on standard output
// (the header with the first row, so that no rows print nothing).
class RowSink {
public:
    explicit RowSink(const std::string& path) : toStdout_(path == "-") {
        if (!toStdout_) file_ = RowFile::Create(path, &error_);
    }
    bool Open() const { return toStdout_ || file_.Open(); }
    bool Add(const RowFile::Fields& fields) {
        if (!toStdout_) return file_.Add(fields);
        if (rows_++ == 0) std::fputs(HeaderLine(RowFormat::Csv).c_str(), stdout);
        const std::string line = RowLine(RowFormat::Csv, fields);
        return std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
    }
    long long Rows() const { return toStdout_ ? rows_ : file_.Rows(); }
    bool Commit() { return toStdout_ ? std::fflush(stdout) == 0 : file_.Commit(&error_); }
    std::string CutNotice() const { return toStdout_ ? std::string() : file_.CutNotice(); }
    const std::string& Error() const { return error_; }

private:
    const bool toStdout_;
    RowFile file_;
    std::string error_;
    long long rows_ = 0;
};

// One row per company: a row whose detail page, or whose name with its telephone, came before
// is left out.
class UniqueCompanies {
public:
    bool FirstTime(const StoredRow& row) {
        const std::string& name = row.fieldsUtf8[0];
        const std::string key = name + '\x1f' + row.fieldsUtf8[2];
        const bool urlSeen = !row.detailUrlUtf8.empty() && urls_.count(row.detailUrlUtf8);
        const bool companySeen = !name.empty() && companies_.count(key);
        if (!row.detailUrlUtf8.empty()) urls_.insert(row.detailUrlUtf8);
        if (!name.empty()) companies_.insert(key);
        return !urlSeen && !companySeen;
    }

private:
    std::unordered_set<std::string> urls_;
    std::unordered_set<std::string> companies_;
};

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
        if (path != "-" && !RowFile::KindOf(path, kind)) {
            std::fprintf(stderr, "tarvolin-cli: %s: the file name must end in .xlsx or .csv\n%s",
                         path.c_str(), kExportUsage);
            return kUsage;
        }
        const std::shared_ptr<HarvestStore> store = OpenExistingStore();
        if (!store) return kFailed;
        RowSink file(path);
        if (!file.Open()) return Failed(file.Error());

        UniqueCompanies unique;
        bool written = true;
        const HarvestStore::RowVisitor visit = [&](const StoredRow& row) {
            if (unique_ && !unique.FirstTime(row)) return true;
            RowFile::Fields fields;
            for (int i = 0; i < kStoredFieldCount; ++i)
                fields[i] = row.fieldsUtf8[i];
            written = file.Add(fields);
            return written;
        };
        bool read = false;
        if (byRun) {
            const RunId run = *ParseRunId(arguments_[0]);
            if (!FindRun(*store, run)) return kFailed;
            read = store->ForEachRow(run, visit);
        } else if (!keyword_.empty()) {
            read = store->ForEachRowOfKeyword(Utf8Text(keyword_), visit);
        } else {
            read = store->ForEachStoredRow(visit);
        }
        if (!read) return Failed(store->LastError());
        // A mistyped keyword or an empty run must not read as an export that worked.
        if (written && file.Rows() == 0) return Failed(NothingStored() + "; no file was written");
        if (!written || !file.Commit())
            return Failed(file.Error().empty() ? path + ": cannot be written" : file.Error());
        if (const std::string notice = file.CutNotice(); !notice.empty())
            std::fprintf(stderr, "tarvolin-cli: %s\n", notice.c_str());
        if (path != "-") std::fprintf(stderr, "%lld rows written to %s\n", file.Rows(), path.c_str());
        return kDone;
    }

private:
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
