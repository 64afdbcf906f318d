#include "cli/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "cli/ExitCode.h"

namespace tarvolin::cli {

namespace {

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

constexpr char kStop = 's';
constexpr char kQuit = 'q';

extern "C" void OnStopSignal(int) {
    if (++signalsSeen > 1) _exit(kInterrupted);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &kStop, 1);
    errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    watcher_ = std::thread([this] { Watch(); });
    Handle(SIGINT, &OnStopSignal);
    Handle(SIGTERM, &OnStopSignal);
}

StopSignals::~StopSignals() {
    if (!watcher_.joinable()) return;
    // A signal from here on would find no one to stop; the default ends the process, as always.
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &kQuit, 1);
    watcher_.join();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::Watch() {
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(pipeEnds[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == kQuit) return;
        if (!received_.exchange(true)) onStop_();
    }
}

}  // namespace tarvolin::cli
