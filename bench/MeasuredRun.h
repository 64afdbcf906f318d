#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

// One run of a program as the user's shell would see it: its wall time, its whole peak resident
// size and its exit code (-1 when it did not exit).
struct MeasuredRun {
    double seconds = 0;
    long peakKb = 0;
    int code = -1;
};

// Runs a program to its end: standard output into outPath, standard error discarded, and
// TARVOLIN_STORE set to store when one is given.
inline MeasuredRun RunMeasured(std::vector<std::string> argv, const std::string& store = {},
                               const std::string& outPath = "/dev/null") {
    std::vector<char*> raw;
    for (std::string& arg : argv)
        raw.push_back(arg.data());
    raw.push_back(nullptr);
    const std::string variable = "TARVOLIN_STORE=" + store;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        if (!store.empty()) ::putenv(const_cast<char*>(variable.c_str()));
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    MeasuredRun measured;
    measured.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.peakKb = usage.ru_maxrss;
    measured.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measured;
}
