// What a site sends reaches csv and tsv (standard output and files) neither as a spreadsheet formula
// nor as a terminal escape; jsonl and .xlsx keep it as sent. Every file is read back by Python's csv,
// json and openpyxl.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "CliProcess.h"
#include "TestSite.h"

namespace tarvolin::testing {
namespace {

// The bytes that csv and tsv output put where a control character stood, as the expected values
// below show; jsonl and xlsx keep the character itself.
const std::string kReplacement = "\xEF\xBF\xBD";

// One value a site sends, with the cell text Python's csv and tsv readers must get back for it;
// jsonl and xlsx are checked against sent itself.
struct Hostile {
    std::string sent;
    std::string csv;  // as a csv reader reads it back
    std::string tsv;  // as a tsv (excel-tab) reader reads it back
};

// Values led by = or @, and -2+3, come back with an apostrophe in front, while a plus-led phone
// number and a lone minus stay as sent. Escape, bell and delete bytes become kReplacement. A tab
// becomes kReplacement in csv but a space in tsv. A leading quote is kept. SetUp uses each value
// as both the name and the address of one company.
const std::vector<Hostile>& HostileValues() {
    static const std::vector<Hostile> values = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")",
         "'=HYPERLINK(\"http://x\",\"y\")"},
        {"@SUM(1+1)*cmd|\" /C calc\"!A0", "'@SUM(1+1)*cmd|\" /C calc\"!A0", "'@SUM(1+1)*cmd|\" /C calc\"!A0"},
        {"-2+3", "'-2+3", "'-2+3"},
        {"+86 571 8000001", "+86 571 8000001", "+86 571 8000001"},
        {"+1 (555) 010.9999", "+1 (555) 010.9999", "+1 (555) 010.9999"},
        {"-", "-", "-"},
        {"公司\x1b]0;owned\x07名", "公司" + kReplacement + "]0;owned" + kReplacement + "名",
         "公司" + kReplacement + "]0;owned" + kReplacement + "名"},
        {"\x1b[2J清屏", kReplacement + "[2J清屏", kReplacement + "[2J清屏"},
        {"a\x7f"
         "b",
         "a" + kReplacement + "b", "a" + kReplacement + "b"},
        {"\"引号\"开头", "\"引号\"开头", "\"引号\"开头"},
        {"tab\there", "tab" + kReplacement + "here", "tab here"},
    };
    return values;
}

// Telephone, mobile, fax and email of every company; ExpectRows checks column 2 against it, so a
// column shifted by a hostile value shows up.
const std::string kPlain = "普通";

// Contact "联系人<n>" tells the rows apart, whatever order they come in.
std::string Contact(std::size_t n) {
    return "联系人" + std::to_string(n);
}

// Values are pasted into the HTML unescaped, so the hostile bytes and quotes stand in the page
// exactly as sent; the contact goes in the mtext span, the address in the last of five labelled
// blocks.
std::string DetailPage(const std::string& name, const std::string& contact, const std::string& address) {
    auto block = [](const char* label, const std::string& value) {
        return std::string("<ul><li class=\"mp6\">") + label + "</li><li class=\"mp7\">" + value +
               "</li></ul>\n";
    };
    return "<html><head><meta charset=\"utf-8\"></head><body>\n<div class=\"mp4\"><b>" + name +
           "</b><br><br><span class=\"mtext\">" + contact + "</span><br><br></div>\n<div class=\"mp5\">\n" +
           block("电话：", kPlain) + block("手机：", kPlain) + block("传真：", kPlain) +
           block("邮件：", kPlain) + block("地址：", address) + "</div>\n</body></html>\n";
}

// Binary mode keeps the program's output byte for byte, line ends included, before Python reads
// the file.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Turns one hex cell from the reader back into bytes, two digits per byte: "4142" gives "AB". A
// lone "-" stands for an empty cell.
std::string Unhex(const std::string& hex) {
    if (hex == "-") return {};
    std::string text;
    // The i + 1 bound drops a trailing odd digit instead of reading past the end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// The rows as Python's readers see them, the header row first (none for jsonl).
std::vector<std::vector<std::string>> ReadBack(const std::string& kind, const std::string& path) {
    // TARVOLIN_ROW_READER is a string literal joined to the quotes around it, so the script path
    // and the file path both reach the shell single-quoted.
    const std::string command = "/usr/bin/python3 '" TARVOLIN_ROW_READER "' " + kind + " '" + path + "'";
    std::string out;
    // If the pipe cannot be opened, out stays empty and no rows come back; the callers' emptiness
    // and count checks then fail.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        ::pclose(pipe);
    }
    std::vector<std::vector<std::string>> rows;
    // Each output line is one row, its hex cells split on whitespace; hex keeps a tab, space or
    // line break inside a cell from splitting it.
    for (const std::string& line : Lines(out, false)) {
        std::istringstream cells(line);
        std::vector<std::string> row;
        for (std::string hex; cells >> hex;)
            row.push_back(Unhex(hex));
        rows.push_back(std::move(row));
    }
    return rows;
}

class CliSafeOutputTest : public ::testing::Test {
protected:
    // One company per hostile value, its name and address that value; then one whose address is
    // longer than a spreadsheet cell holds.
    void SetUp() override {
        // Runs size()+1 times: index size() is the extra company, named 长地址公司, with longAddress as
        // its address.
        std::vector<std::string> links;
        for (std::size_t i = 0; i <= HostileValues().size(); ++i) {
            const std::string path = "/hostile/" + std::to_string(i) + ".html";
            const bool last = i == HostileValues().size();
            const std::string name = last ? "长地址公司" : HostileValues()[i].sent;
            site.ServePage(path, DetailPage(name, Contact(i), last ? longAddress : name));
            links.push_back(site.Address() + path);
        }
        // Every search request is answered with ResultPageWith page 1 over all the links, the
        // count being their number; the links are captured by value so they outlive SetUp.
        site.OverrideSearch([links](const TestSite::SearchRequest&, int) {
            return std::optional<std::string>(ResultPageWith(1, std::to_string(links.size()), links));
        });
    }
    // Each test's store lies in its own temporary folder, and Cli runs the program against it.
    std::string Store() const { return folder.Path("harvest.sqlite3"); }
    CliResult Cli(const std::vector<std::string>& args) { return RunCli(Store(), args); }

    // The rows read back, in the order of the companies: for each hostile value, the text expected
    // in name and address; then the company with the long address.
    std::vector<std::vector<std::string>> Ordered(const std::vector<std::vector<std::string>>& rows,
                                                  const std::string& what) {
        // Keyed by contact, column 1; a repeated contact replaces the earlier row, and the count
        // check at the end then fails.
        std::map<std::string, std::vector<std::string>> byContact;
        for (const auto& row : rows) {
            EXPECT_EQ(row.size(), 7u) << what;
            // Rows of the wrong width are reported and left out, so the callers' indexing never
            // reads past seven cells.
            if (row.size() == 7u) byContact[row[1]] = row;
        }
        std::vector<std::vector<std::string>> ordered;
        for (std::size_t i = 0; i <= HostileValues().size(); ++i) {
            const auto found = byContact.find(Contact(i));
            EXPECT_NE(found, byContact.end()) << what << ": no row " << i;
            // A missing company becomes seven empty cells, so callers can still index it after the
            // failure is reported.
            ordered.push_back(found == byContact.end() ? std::vector<std::string>(7) : found->second);
        }
        // Catches rows beyond the size()+1 companies, including duplicates the map absorbed.
        EXPECT_EQ(rows.size(), ordered.size()) << what;
        return ordered;
    }
    // expected is a pointer to member, choosing which text of the table the format must read back:
    // csv, tsv or sent.
    void ExpectRows(const std::vector<std::vector<std::string>>& read, std::string Hostile::*expected,
                    const std::string& what) {
        const std::vector<std::vector<std::string>> rows = Ordered(read, what);
        for (std::size_t i = 0; i < HostileValues().size(); ++i) {
            // Column 0 is the company name and column 6 the address, both built from the same
            // hostile value; column 2 is the telephone.
            EXPECT_EQ(rows[i][0], HostileValues()[i].*expected) << what << " row " << i;
            EXPECT_EQ(rows[i][2], kPlain) << what << " row " << i;
            EXPECT_EQ(rows[i][6], HostileValues()[i].*expected) << what << " row " << i;
        }
        // The last company's name needs no escaping and is checked only for its place.
        EXPECT_EQ(rows.back()[0], "长地址公司") << what;
    }
    // The long address as read back, by what.
    std::string LongAddress(const std::vector<std::vector<std::string>>& read, const std::string& what) {
        return Ordered(read, what).back()[6];
    }

    // 40000 copies of a three-byte UTF-8 character, 120000 bytes, more than the 32767 characters a
    // spreadsheet cell holds.
    const std::string longAddress = [] {
        std::string text;
        for (int i = 0; i < 40000; ++i)
            text += "长";
        return text;
    }();
    TestSite site;
    TempFolder folder;
};

// Three searches into the same store, one per format, each read from standard output.
TEST_F(CliSafeOutputTest, RowsOnStandardOutputAreSafeInCsvAndTsvAndWholeInJsonLines) {
    struct Format {
        std::string name;
        std::string Hostile::*expected;
    };
    for (const Format& format :
         std::vector<Format>{{"csv", &Hostile::csv}, {"tsv", &Hostile::tsv}, {"jsonl", &Hostile::sent}}) {
        const CliResult run =
            Cli({"search", "灯具", "--site", site.Address(), "--quiet", "--format", format.name});
        ASSERT_EQ(run.code, 0) << run.err;
        if (format.name != "jsonl") {
            // Nothing a terminal would obey: only the separators and line ends.
            const char separator = format.name == "tsv" ? '\t' : ',';
            std::string controls;
            // char may be signed; the cast keeps the bytes of multibyte characters, 0x80 and
            // above, out of the control range, and 0x7f is checked apart.
            for (const char c : run.out)
                if ((static_cast<unsigned char>(c) < 0x20 || c == 0x7f) && c != '\n' && c != separator)
                    controls += std::to_string(static_cast<int>(c)) + " ";
            EXPECT_EQ(controls, "") << format.name;
        }
        // Saved to a file so the same Python reader that parses exported files parses standard
        // output too.
        const std::string file = folder.Path("out." + format.name);
        WriteFile(file, run.out);
        std::vector<std::vector<std::string>> rows = ReadBack(format.name, file);
        // csv and tsv start with the header row, its first cell 公司名; jsonl has none.
        if (format.name != "jsonl") {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front().front(), "公司名");
            rows.erase(rows.begin());
        }
        ExpectRows(rows, format.expected, format.name);
        const std::string address = LongAddress(rows, format.name);
        // Standard output keeps the long address whole in every format. Comparing with == and
        // printing only the size keeps a failure from dumping 120000 bytes.
        EXPECT_TRUE(address == longAddress) << format.name << ": " << address.size() << " bytes";
    }
}

// One search fills run 1, which is then exported twice; only the file's extension differs between
// the csv and the xlsx export.
TEST_F(CliSafeOutputTest, ExportedFilesAreSafeInCsvAndWholeInXlsxWithOverlongCellsCut) {
    ASSERT_EQ(Cli({"search", "灯具", "--site", site.Address(), "--quiet"}).code, 0);

    const std::string csv = folder.Path("rows.csv");
    const CliResult csvExport = Cli({"export", "1", csv});
    ASSERT_EQ(csvExport.code, 0) << csvExport.err;
    // csv holds the whole address, so the export must not report any cut cell.
    EXPECT_EQ(csvExport.err.find("cut"), std::string::npos) << csvExport.err;
    std::vector<std::vector<std::string>> rows = ReadBack("csv", csv);
    ASSERT_FALSE(rows.empty());
    rows.erase(rows.begin());
    ExpectRows(rows, &Hostile::csv, "export csv");
    std::string address = LongAddress(rows, "export csv");
    EXPECT_TRUE(address == longAddress) << address.size() << " bytes";

    const std::string xlsx = folder.Path("rows.xlsx");
    const CliResult xlsxExport = Cli({"export", "1", xlsx});
    ASSERT_EQ(xlsxExport.code, 0) << xlsxExport.err;
    // Said once, with the number of cells cut.
    EXPECT_NE(xlsxExport.err.find("1 cell was longer than a spreadsheet cell holds"), std::string::npos)
        << xlsxExport.err;
    rows = ReadBack("xlsx", xlsx);
    ASSERT_FALSE(rows.empty());
    rows.erase(rows.begin());
    ExpectRows(rows, &Hostile::sent, "export xlsx");
    address = LongAddress(rows, "export xlsx");
    // 32767 characters of three bytes each, 98301 bytes: the address is cut to what one cell
    // holds, at a character boundary.
    EXPECT_TRUE(address == longAddress.substr(0, 32767 * 3)) << address.size() << " bytes";
}

// The rows of a resumed run written with --out come from the store: the cut cell is said there too.
TEST_F(CliSafeOutputTest, AResumedRunsOutFileSaysItsCutCells) {
    // The first company's page fails, and with --retries 0 the search ends with code 3; after
    // Heal, resume fetches it and writes the whole run, the long address included.
    site.FailPaths({"/hostile/0.html"});
    ASSERT_EQ(Cli({"search", "灯具", "--site", site.Address(), "--quiet", "--retries", "0"}).code, 3);
    site.Heal();
    const std::string xlsx = folder.Path("resumed.xlsx");
    const CliResult resumed = Cli({"resume", "1", "--site", site.Address(), "--quiet", "--out", xlsx});
    ASSERT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("1 cell was longer than a spreadsheet cell holds"), std::string::npos)
        << resumed.err;
    EXPECT_EQ(ReadBack("xlsx", xlsx).size(), HostileValues().size() + 2);  // the header and every company
}

}  // namespace
}  // namespace tarvolin::testing
