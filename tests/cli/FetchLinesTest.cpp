// The -v line of a fetch: what it tells, and nothing a site sends reaches the terminal raw.
#include <gtest/gtest.h>

#include "cli/FetchLines.h"

namespace tarvolin::cli {
namespace {

// Three attempts are told as retries 2. Without a status the line shows "-", 0 bytes and 0 ms,
// with the failure in parentheses.
TEST(FetchLineTest, TellsStatusBytesTimeAndRetries) {
    FetchReport report;
    report.status = 200;
    report.bytes = 40960;
    report.elapsed = std::chrono::milliseconds(35);
    report.attempts = 3;
    EXPECT_EQ(FetchLine("http://site/company/1.html", report),
              "tarvolin-cli: GET http://site/company/1.html 200 40960 bytes 35 ms retries 2");
    FetchReport failed;
    failed.attempts = 1;
    failed.failure = "无法连接到 127.0.0.1:9：Connection refused";
    EXPECT_EQ(
        FetchLine("http://127.0.0.1:9/", failed),
        "tarvolin-cli: GET http://127.0.0.1:9/ - 0 bytes 0 ms retries 0 (无法连接到 127.0.0.1:9：Connection "
        "refused)");
}

// Each control byte of the URL becomes %XX in upper-case hex: escape, bell, both bytes of C2 9B,
// and delete. 中 and the printable bytes pass unchanged.
TEST(FetchLineTest, ControlCharactersOfTheSiteArePercentEncoded) {
    FetchReport report;
    report.status = 503;
    report.attempts = 1;
    const std::string line = FetchLine(
        "http://site/\x1b]0;owned\x07/\xc2\x9b"
        "2J/中\x7f",
        report);
    EXPECT_EQ(line, "tarvolin-cli: GET http://site/%1B]0;owned%07/%C2%9B2J/中%7F 503 0 bytes 0 ms retries 0");
}

}  // namespace
}  // namespace tarvolin::cli
