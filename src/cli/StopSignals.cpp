#include "cli/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "cli/ExitCode.h"

namespace tarvolin::cli {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t stopSignalsSeen = 0;

constexpr char kQuit = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void OnStopSignal(int signal) {
    // A broken pipe comes again with every later write: only the others count as a second signal.
    if (signal != SIGPIPE) {
        stopSignalsSeen = stopSignalsSeen + 1;
        if (stopSignalsSeen > 1) _exit(signal == SIGHUP ? kHangUp : kInterrupted);
    }
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// Whether standard output is a pipe or socket whose reader has gone; a SIGPIPE from anywhere else
// (a connection to the site) is no reason to stop.
bool StandardOutputBroken() {
    pollfd out{STDOUT_FILENO, 0, 0};
    return ::poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    // A handler must never wait: a full pipe already holds the news.
    ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
    watcher_ = std::thread([this] { Watch(); });
    for (const int signal : kStopSignals)
        Handle(signal, &OnStopSignal);
}

StopSignals::~StopSignals() {
    if (!watcher_.joinable()) return;
    // A signal from here on would find no one to stop; the default ends the process, as always,
    // except that a broken pipe now shows as a failed write.
    for (const int signal : kStopSignals)
        Handle(signal, signal == SIGPIPE ? SIG_IGN : SIG_DFL);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &kQuit, 1);
    watcher_.join();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

int StopSignals::ExitCode() const {
    switch (signal_.load()) {
        case SIGHUP:
            return kHangUp;
        case SIGPIPE:
            return kBrokenPipe;
        default:
            return kInterrupted;
    }
}

void StopSignals::Watch() {
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(pipeEnds[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == kQuit) return;
        if (byte == SIGPIPE && !StandardOutputBroken()) continue;
        if (received_.exchange(true)) continue;
        signal_ = byte;
        onStop_();
    }
}

}  // namespace tarvolin::cli
