#pragma once

#include <array>
#include <csignal>
#include <functional>

// While it lives, SIGINT, SIGTERM and SIGHUP no longer end the process: each calls onSignal on
// the message thread instead (JUCE's own SIGINT handling is set aside meanwhile). The signal
// handler itself only writes a byte into a pipe that the message loop watches; a signal the
// process was started ignoring (nohup) stays ignored. One instance at a time; create and destroy
// it on the message thread.
class QuitSignals
{
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    static constexpr std::array<int, 3> numbers { SIGINT, SIGTERM, SIGHUP };

    std::function<void()> onSignal;
    int readEnd = -1;
    std::array<struct sigaction, numbers.size()> previous {};
};
