// The whole process's peak resident size (VmHWM, as wait4 reports it) of `tarvolin-cli search`
// and of a search through the window offscreen (bench_window_search), against a site whose one
// company page is past the 64 MiB body cap: 50, 100 and 200 MB, and an endless chunked body, each
// as ASCII, as Chinese and as mostly ASCII markup. The goal is at most twice the cap plus the peak of the
// same program's run against a company page of normal size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

#include "web/HttpSession.h"

namespace {

namespace fs = std::filesystem;

// A result page as the site lays it out, with one company link.
std::string ResultPage(const std::string& link) {
    std::string page = "<html><head><title>results</title></head><body>\n";
    while (page.size() < 10200)
        page += "<div class=\"nav\"><a href=\"/category/\">category</a></div>\n";
    page += "<div class=\"page-info\">页次: 1/1&nbsp;&nbsp;总数: 1&nbsp;&nbsp;</div>\n";
    page += "<div class=\"sup-name\"><a href=\"" + link + "\">company</a></div>\n";
    return page + "</body></html>\n";
}

const std::string kNormalPage =
    "<html><body><div class=\"mp4\"><b>示例有限公司</b><br><br><span "
    "class=\"mtext\">张先生</span><br><br></div>"
    "</body></html>";

// The detail pattern's opening again and again, never the whole block.
const std::string kAscii = "<div class=\"mp4\"><b>company</b><br><br><span class=\"mtext\">x</span>\n";
const std::string kChinese = "<div class=\"mp4\"><b>公司名称有限公司</b><br><br>联系人张先生\n";
// ASCII with a Chinese line now and then: the page can no longer be matched as its own bytes.
const std::string kMixed = [] {
    std::string piece;
    for (int i = 0; i < 1000; ++i)
        piece += kAscii;
    return piece + "公司\n";
}();

struct Case {
    std::string name;
    const std::string* piece;  // null: the normal page
    std::size_t megabytes;     // 0: endless
};

void Serve(httplib::Server& server, const std::vector<Case>& cases) {
    server.Get("/search/index.php", [](const httplib::Request& q, httplib::Response& r) {
        const std::string origin = "http://" + q.get_header_value("Host");
        r.set_content(ResultPage(origin + "/company/" + q.get_param_value("terms") + ".html"),
                      "text/html; charset=utf-8");
    });
    for (const Case& c : cases) {
        server.Get("/company/" + c.name + ".html", [c](const httplib::Request&, httplib::Response& r) {
            if (!c.piece) return r.set_content(kNormalPage, "text/html; charset=utf-8");
            const std::string& piece = *c.piece;
            auto provide = [&piece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                std::string block;
                for (std::size_t at = offset % piece.size();
                     block.size() < std::min<std::size_t>(length, 1 << 16);)
                    block += piece.substr(std::exchange(at, 0));
                block.resize(std::min(block.size(), length));
                return sink.write(block.data(), block.size());
            };
            if (c.megabytes == 0) {
                r.set_chunked_content_provider("text/html",
                                               [provide](std::size_t offset, httplib::DataSink& sink) {
                                                   return provide(offset, 1 << 16, sink);
                                               });
            } else {
                r.set_content_provider(c.megabytes * 1000 * 1000, "text/html", provide);
            }
        });
    }
}

// The peak resident KiB of one run of the program (argument list without the program); -1 when
// it did not run.
long PeakOf(const std::vector<std::string>& command, const fs::path& home) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            ::setenv(name, home.c_str(), 1);
        ::setenv("TARVOLIN_STORE", (home / "harvest.sqlite3").c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        if (!std::getenv("TARVOLIN_BENCH_SHOW")) std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const std::string& arg : command)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 127) {
        return -1;
    }
    return usage.ru_maxrss;
}

}  // namespace

int main(int, char** argv) {
    std::vector<Case> cases = {{"normal", nullptr, 0}};
    for (const auto& [kind, piece] :
         {std::pair{"ascii", &kAscii}, std::pair{"chinese", &kChinese}, std::pair{"mixed", &kMixed}}) {
        for (const std::size_t mb : {50, 100, 200, 0})
            cases.push_back(
                {std::string(kind) + "-" + (mb ? std::to_string(mb) + "MB" : "endless"), piece, mb});
    }
    httplib::Server server;
    Serve(server, cases);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string site = "http://127.0.0.1:" + std::to_string(port);
    const fs::path home = fs::temp_directory_path() / ("tarvolin-bench-memory-" + std::to_string(::getpid()));
    fs::create_directories(home);

    const double capMiB = tarvolin::kMaxBodyBytes / 1048576.0;
    const fs::path bin = fs::path(argv[0]).parent_path();
    const std::pair<const char*, std::vector<std::string>> programs[] = {
        {"tarvolin-cli search", {(bin / "tarvolin-cli").string(), "search", "", "--site", site, "--quiet"}},
        {"the window, offscreen", {(bin / "bench_window_search").string(), ""}},
    };
    int status = 0;
    for (const auto& [program, command] : programs) {
        if (!fs::exists(command[0])) continue;
        std::printf("%s: whole process peak (VmHWM); goal at most 2 x %.0f MiB cap + its normal run\n",
                    program, capMiB);
        double goalMiB = 0;
        for (const Case& c : cases) {
            std::vector<std::string> args = command;
            args[args.size() > 2 ? 2 : 1] = c.name;
            ::setenv("TARVOLIN_SITE", site.c_str(), 1);
            const long kib = PeakOf(args, home);
            if (kib < 0) {
                std::printf("  %-16s no measurement\n", c.name.c_str());
                status = 1;
                continue;
            }
            const double mib = kib / 1024.0;
            if (!c.piece) {
                goalMiB = 2 * capMiB + mib;
                std::printf("  %-16s %7.1f MiB (goal for the others %.1f MiB)\n", c.name.c_str(), mib,
                            goalMiB);
            } else {
                std::printf("  %-16s %7.1f MiB  %s\n", c.name.c_str(), mib,
                            mib <= goalMiB ? "met" : "MISSED");
            }
        }
    }
    fs::remove_all(home);
    server.stop();
    serving.join();
    return status;
}
