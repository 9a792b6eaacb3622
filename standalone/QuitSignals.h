#pragma once

#include <csignal>
#include <functional>

// While it lives, SIGTERM and SIGHUP no longer end the process: each calls onSignal on the
// message thread instead. The signal handler itself only writes a byte into a pipe that the
// message loop watches. One instance at a time; create and destroy it on the message thread.
class QuitSignals
{
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::function<void()> onSignal;
    int readEnd = -1;
    struct sigaction previousTerm {};
    struct sigaction previousHup {};
};
