// tarvolin-demo-site: the bundled company directory on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SiteServer.h"

namespace {

// Printed for --help and after every bad argument. The keyword settings it lists are read by the
// site content, not by this program's argument loop.
const char* kUsage =
    "usage: tarvolin-demo-site [PORT] [--port PORT] [--pages N] [--release-version V]\n"
    "\n"
    "Serves a company directory on 127.0.0.1 and prints its address (http://127.0.0.1:PORT).\n"
    "PORT is 8418 by default, the address the programs use when no other is set; 0 takes any\n"
    "free port. Runs until interrupted.\n"
    "\n"
    "  --pages N             result pages for keywords that do not choose their own\n"
    "                        (default: 3 to 6, derived from the keyword)\n"
    "  --release-version V   the version /release.html announces (default 1.3)\n"
    "\n"
    "A keyword may choose its results: \"灯具@pages=3\" gives 3 pages (the last one shorter),\n"
    "\"灯具@total=60\" gives 60 companies, \"灯具@none\" or \"@pages=0\" gives none.\n"
    "\n"
    "Pages: /search/index.php?_d=company&_a=company_s_search&f=search&terms=KEYWORD[&p=N],\n"
    "/company/ID.html, /go.php?id=ID (redirects to the company), /release.html (code page 936).\n";

// Accepts only a whole decimal number from 0 to 65535, for both the port and the page count.
// "8418x", "" and "-1" all fail and leave value as it was.
bool ReadNumber(const char* text, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 0 || number > 65535) return false;
    value = static_cast<int>(number);
    return true;
}

// Whether another program listens on 127.0.0.1:port. The server library binds with SO_REUSEPORT, so
// two sites would share a port silently, and a trial bind trips over the closing connections of an
// earlier site; a listener is what answers a connection.
bool PortTaken(int port) {
    // A socket that cannot be made reports the port as free, which leaves Start to find out.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connection succeeds only when something accepts on the loopback port; a refused
    // connection means the port is free.
    const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return taken;
}

// The port of the address the programs are built to use (TARVOLIN_SITE's default).
constexpr int kDefaultPort = 8418;

}  // namespace

int main(int argc, char** argv) {
    int port = kDefaultPort;
    demosite::SiteOptions options;
    // A flag takes the next argument only when there is one. Otherwise it falls to the last branch
    // and is read as a port.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--port" && hasValue) {
            ok = ReadNumber(argv[++i], port);
        } else if (arg == "--pages" && hasValue) {
            ok = ReadNumber(argv[++i], options.defaultPages);
        } else if (arg == "--release-version" && hasValue) {
            options.releaseVersion = argv[++i];
        } else {
            // A bare number is the port. A trailing "--port" with no value also lands here and
            // fails, so "tarvolin-demo-site --port" exits with status 2.
            ok = ReadNumber(argv[i], port);
        }
        if (!ok) {
            std::fprintf(stderr, "tarvolin-demo-site: bad argument '%s'\n\n%s", argv[i], kUsage);
            return 2;
        }
    }

    // Block the stop signals before any thread starts, then wait for one here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Threads started after this inherit the mask, so none of them takes SIGINT, SIGTERM or
    // SIGHUP, and sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the client has already closed then fails with EPIPE instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    demosite::SiteServer site(options);
    // Port 0 lets the system choose, so there is nothing to check in advance.
    if (port != 0 && PortTaken(port)) {
        std::fprintf(stderr,
                     "tarvolin-demo-site: Port %d is taken (another demo site may be running there). Choose "
                     "another with --port PORT, or --port 0 for any free port, and point the programs at it "
                     "with --site or TARVOLIN_SITE.\n",
                     port);
        return 1;
    }
    if (!site.Start(port)) {
        std::fprintf(stderr, "tarvolin-demo-site: cannot listen on 127.0.0.1:%d: %s\n", port,
                     std::strerror(errno));
        return 1;
    }
    // Flushed at once, so a program reading this output through a pipe sees the address while the
    // site is still waiting.
    std::printf("%s\n", site.Address().c_str());
    std::fflush(stdout);

    int received = 0;
    // Blocks until one of the three stop signals arrives, then stops the server and exits with 0.
    sigwait(&stopSignals, &received);
    site.Stop();
    return 0;
}
