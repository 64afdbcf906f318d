/*
 * Builds the one status line printed per fetch under --verbose, and installs an observer that
 * writes that line to the shared Terminal for every fetch after the call. The URL and any failure
 * text are shown with their control bytes percent-encoded.
 */
#include "cli/FetchLines.h"

#include "cli/Terminal.h"
#include "web/FetchSettings.h"

namespace tarvolin::cli {

namespace {

// A URL comes from the site: its control characters (C0, DEL and C1 as UTF-8) are shown
// percent-encoded, so none reaches the terminal.
std::string Printable(const std::string& url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // A C1 control is the two-byte sequence C2 80 to C2 9F. The bounds check leaves a C2 in
        // last place as an ordinary byte.
        const bool c1 = c == 0xC2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(url[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            const int bytes = c1 ? 2 : 1;
            for (int k = 0; k < bytes; ++k) {
                const auto b = static_cast<unsigned char>(url[i + k]);
                out += '%';
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
            // This skips the pair's second byte, so C2 85 comes out as %C2%85.
            i += bytes - 1;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string FetchLine(const std::string& url, const FetchReport& report) {
    std::string line = "tarvolin-cli: GET " + Printable(url) + " ";
    // A status of zero or less prints as a dash.
    line += report.status > 0 ? std::to_string(report.status) : std::string("-");
    line += " " + std::to_string(report.bytes) + " bytes " + std::to_string(report.elapsed.count()) + " ms";
    // Retries count attempts after the first: 3 attempts print 2, and 0 or 1 attempts print 0.
    line += " retries " + std::to_string(report.attempts > 0 ? report.attempts - 1 : 0);
    if (!report.failure.empty()) line += " (" + Printable(report.failure) + ")";
    return line;
}

void PrintFetchLines() {
    SetFetchObserver([](const std::string& url, const FetchReport& report) {
        Terminal::Instance().Line(FetchLine(url, report));
    });
}

}  // namespace tarvolin::cli
