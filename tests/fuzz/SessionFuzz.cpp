// A whole HttpSession exchange against a server of ours on 127.0.0.1 that answers with the
// fuzzer's header bytes (after an ordinary exchange), then a second request to the same server: the response
// headers the session keeps and hands out, its cookie jar, and the bytes of every request it sends next.
// Redirects are never followed by the session itself, so no request ever leaves this machine; a
// Location that names our own server is followed by hand.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "web/CookieJar.h"
#include "web/HttpSession.h"
#include "web/UrlSplit.h"

namespace tarvolin::fuzz {
namespace {

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Answers each connection with the response set for it, then closes it; keeps every request.
class LocalServer {
public:
    LocalServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_.get(), 8) != 0 ||
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LocalServer() {
        stopping_ = true;
        ::shutdown(listener_.get(), SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
    }

    int Port() const { return port_; }

    void Answer(std::string response) {
        const std::lock_guard lock(mutex_);
        response_ = std::move(response);
        requests_.clear();
    }

    std::vector<std::string> Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        while (!stopping_) {
            const Socket connection(::accept(listener_.get(), nullptr, nullptr));
            if (connection.get() < 0) continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                const ssize_t n = ::recv(connection.get(), buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            std::string response;
            {
                const std::lock_guard lock(mutex_);
                requests_.push_back(request);
                response = response_;
            }
            for (std::size_t sent = 0; sent < response.size();) {
                const ssize_t n =
                    ::send(connection.get(), response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(connection.get(), SHUT_WR);
        }
    }

    Socket listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string response_;
    std::vector<std::string> requests_;
};

// Only CR LF ends a line of the block; it opens with a status line and ends with an empty line.
void CheckHeaderBlock(std::string_view block) {
    if (block.empty()) return;
    FUZZ_CHECK(block.starts_with("HTTP/") && block.ends_with("\r\n\r\n"));
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i] == '\r') FUZZ_CHECK(i + 1 < block.size() && block[i + 1] == '\n');
        if (block[i] == '\n') FUZZ_CHECK(i > 0 && block[i - 1] == '\r');
    }
}

void CheckJar(std::string_view jar) {
    FUZZ_CHECK(jar.starts_with("; ") && jar.ends_with("; "));
    for (std::size_t at = 2; at < jar.size();) {
        const std::size_t semicolon = jar.find("; ", at);
        FUZZ_CHECK(semicolon != std::string_view::npos);
        const std::string_view pair = jar.substr(at, semicolon - at);
        FUZZ_CHECK(pair.find('=') != std::string_view::npos && pair.find(';') == std::string_view::npos);
        FUZZ_CHECK(!HasLineBreak(pair));
        at = semicolon + 2;
    }
}

// A request as we send it: the request line for target, then header lines of the names we use,
// each ended by CR LF, one Cookie line holding exactly the jar's cookies, then an empty line.
void CheckRequest(std::string_view request, std::string_view target, const Text& jar) {
    static const std::string_view kOurNames[] = {"host",       "accept",       "accept-language",
                                                 "user-agent", "referer",      "connection",
                                                 "cookie",     "content-type", "content-length"};
    FUZZ_CHECK(request.ends_with("\r\n\r\n"));
    request.remove_suffix(4);
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at <= request.size();) {
        const std::size_t end = std::min(request.find("\r\n", at), request.size());
        lines.push_back(request.substr(at, end - at));
        at = end + 2;
    }
    FUZZ_CHECK(lines[0] == "GET " + std::string(target) + " HTTP/1.1");
    int cookieLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(!HasLineBreak(lines[i]));
        if (i == 0) continue;
        const std::size_t colon = lines[i].find(':');
        FUZZ_CHECK(colon != std::string_view::npos);
        const std::string name = Lower(lines[i].substr(0, colon));
        FUZZ_CHECK(std::find(std::begin(kOurNames), std::end(kOurNames), name) != std::end(kOurNames));
        if (name == "cookie") {
            ++cookieLines;
            FUZZ_CHECK(lines[i].substr(colon + 1) == " " + CookieListOfJar(jar).bytes());
        }
    }
    FUZZ_CHECK(cookieLines == (CookieListOfJar(jar).empty() ? 0 : 1));
}

// A path the transport sends as it stands (no dot segments, nothing it would escape or drop).
bool IsPlainPath(std::string_view path) {
    return path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_~=?&") ==
               std::string_view::npos &&
           path.find("/.") == std::string_view::npos;
}

LocalServer& Server() {
    static LocalServer server;
    return server;
}

}  // namespace
}  // namespace tarvolin::fuzz

// The header lines of the first response (after its status line); from the back, the jar the
// session starts with.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvolin;
    using namespace tarvolin::fuzz;
    static const char* const kJars[] = {"; ", "; sid=1; ", "; a=1; b=x y; c=; "};
    Input input(data, size);
    LocalServer& server = Server();
    FUZZ_CHECK(server.Port() > 0);
    const std::string site = "http://127.0.0.1:" + std::to_string(server.Port());

    HttpSession session;
    session.SetProxy(Text());
    session.SetFollowRedirects(false);
    session.SetTimeouts(2000, 2000, 2000);
    session.SetRequestDeadline(5000);
    session.SetCookieJar(Text::FromBytes(kJars[input.Number(0, 2)]));
    const Text jarBefore = session.CookieJar();

    // An ordinary exchange first, so that the fuzzer's answer meets a session that has had one:
    // nothing of an earlier answer may be read while the next is taken in.
    server.Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    session.Get(Text::FromBytes(site + "/before"));
    FUZZ_CHECK(session.ReadBody(0).view() == "ok");
    session.SetCookieJar(jarBefore);

    server.Answer("HTTP/1.1 302 Found\r\n" + std::string(input.Rest()) + "\r\nConnection: close\r\n\r\n");
    session.Get(Text::FromBytes(site + "/first"));
    const std::vector<std::string> first = server.Requests();
    FUZZ_CHECK(first.size() == 1);
    CheckRequest(first[0], "/first", jarBefore);

    CheckHeaderBlock(session.GetAllResponseHeaders().view());
    for (const char* name : {"Location", "Set-Cookie", "X-Injected", "Content-Type"})
        FUZZ_CHECK(!HasLineBreak(session.GetResponseHeader(Text::FromBytes(name)).view()));
    const Text location = session.GetRedirectLocation();
    FUZZ_CHECK(!HasLineBreak(location.view()));
    const Text jar = session.CookieJar();
    CheckJar(jar.view());

    // The next request carries the jar and nothing else of the response.
    server.Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    std::string target = "/next";
    const std::optional<UrlParts> parts = SplitUrl(location);
    if (parts && parts->host.view() == "127.0.0.1" && parts->port == server.Port() &&
        parts->scheme.view() == "http://" && IsPlainPath(parts->path.view())) {
        target = parts->path.bytes();  // our own server: follow the redirect by hand
    }
    session.Get(Text::FromBytes(site + target));
    const std::vector<std::string> next = server.Requests();
    FUZZ_CHECK(next.size() == 1);
    CheckRequest(next[0], target, jar);
    return 0;
}
