/*
 * Turns quit signals into a message-thread callback through a pipe. The handler writes one byte,
 * the message loop's watcher drains the pipe and calls onSignal, and the destructor puts back the
 * earlier handlers.
 */
#include "QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Kept at namespace scope because a signal handler cannot reach the instance; it is -1 until the
// pipe exists.
std::atomic<int> writeEnd { -1 };
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads writeEnd");

void wakeMessageLoop(int)
{
    // errno is saved and restored because write may change it underneath the code the signal
    // interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing else may be done here.
    [[maybe_unused]] const auto written = ::write(writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

// A signal the process was started ignoring stays ignored.
void install(int signalNumber, struct sigaction& previous)
{
    sigaction(signalNumber, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = wakeMessageLoop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> callback) : onSignal(std::move(callback))
{
    int ends[2];
    // The pipe is non-blocking, so the handler never waits on a full pipe and the drain loop ends
    // once the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the signals keep the handling they had
    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback(readEnd, [this](int fd) {
        char drained[16];
        // Several signals that arrive before the loop runs lead to a single onSignal call.
        while (::read(fd, drained, sizeof drained) > 0)
        {
        }
        onSignal();
    });
    for (size_t i = 0; i < numbers.size(); ++i)
        install(numbers[i], previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;
    for (size_t i = 0; i < numbers.size(); ++i)
        sigaction(numbers[i], &previous[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback(readEnd);
    ::close(writeEnd.exchange(-1));
    ::close(readEnd);
}
