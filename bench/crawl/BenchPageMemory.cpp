// The memory a fetch, its conversion and its match take at their peak, for pages past the 64 MiB
// body cap: a copy of this program fetches one page through FetchPage and matches it as a detail
// worker does, and reports how far its peak resident size rose. The target is twice the cap.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <httplib.h>

#include "crawl/ResultRow.h"
#include "web/FetchPage.h"
#include "web/HttpSession.h"

namespace {

// The peak resident size of this program image (getrusage would count what the process held
// before it was started from the bench).
long PeakKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
}

// In the copy: fetch and match the page, then print the rise of the peak in KiB. A page kept by
// its owner during the match is the baseline: the page and its UTF-16 form side by side.
int MeasureOne(const char* url, bool keepPage) {
    tarvolin::CreateSharedSession();
    tarvolin::RegexMatcher matcher;
    tarvolin::ReadResultRow(matcher, tarvolin::FetchPage(tarvolin::Utf8Text(std::string(url) + "/small")));
    const long before = PeakKiB();
    tarvolin::Text page = tarvolin::FetchPage(tarvolin::Utf8Text(url));
    const std::size_t length = page.bytes().size();
    if (keepPage) {
        tarvolin::ReadResultRow(matcher, page);
    } else {
        tarvolin::ReadResultRow(matcher, std::move(page));
    }
    std::printf("%ld %zu\n", PeakKiB() - before, length);
    return 0;
}

// Body of a large page: the detail pattern's opening again and again, never the whole block.
std::string LargeBody(const std::string& piece) {
    std::string body;
    body.reserve(70u << 20);
    while (body.size() < (70u << 20))
        body += piece;
    return body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return MeasureOne(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--measure-kept") == 0) return MeasureOne(argv[2], true);

    httplib::Server server;
    const std::string ascii =
        LargeBody("<div class=\"mp4\"><b>company</b><br><br><span class=\"mtext\">x</span>\n");
    const std::string chinese = LargeBody("<div class=\"mp4\"><b>公司名称有限公司</b><br><br>联系人张先生\n");
    server.Get("/ascii",
               [&](const httplib::Request&, httplib::Response& r) { r.set_content(ascii, "text/html"); });
    server.Get("/chinese",
               [&](const httplib::Request&, httplib::Response& r) { r.set_content(chinese, "text/html"); });
    for (const char* path : {"/ascii/small", "/chinese/small"})
        server.Get(path, [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html></html>", "text/html");
        });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    const double cap = static_cast<double>(tarvolin::kMaxBodyBytes) / 1024;
    int status = 0;
    // The rise of the peak in KiB and the page's length, measured in a fresh copy of this program.
    auto measure = [&](const std::string& url, const char* mode, long& rise, std::size_t& length) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::execl("/proc/self/exe", argv[0], mode, url.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char line[128] = {};
        const ssize_t n = ::read(fds[0], line, sizeof line - 1);
        ::close(fds[0]);
        ::waitpid(child, nullptr, 0);
        return n > 0 && std::sscanf(line, "%ld %zu", &rise, &length) == 2;
    };
    for (const char* kind : {"ascii", "chinese"}) {
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + kind;
        long rise = 0, kept = 0;
        std::size_t length = 0;
        if (!measure(url, "--measure", rise, length) || !measure(url, "--measure-kept", kept, length)) {
            std::printf("%s page: no measurement\n", kind);
            status = 1;
            continue;
        }
        std::printf(
            "%s page of 70 MiB (%.1f MiB as text): peak rose by %.1f MiB, %.2f times the body cap "
            "(target at most 2); with the page kept during the match %.2f times\n",
            kind, length / 1048576.0, rise / 1024.0, rise / cap, kept / cap);
    }
    server.stop();
    serving.join();
    return status;
}
