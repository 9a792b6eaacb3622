// Stands in for JUCE 7.0.5's juce_LinuxMessageThread.h in the VST3 wrapper. JUCE's message
// thread, which runs while the host drives no event loop of its own, polls its queue and sleeps
// a millisecond when it is empty: a thousand wake-ups a second for an instance that has nothing
// to do. This one sleeps in poll() on the event loop's descriptors (the message queue, the timers'
// timerfd and the display) until one is ready, and is woken by a pipe of its own to stop and
// when a descriptor is registered or removed. Its interface is JUCE's, so the wrapper uses it unchanged.
#pragma once

#if JUCE_LINUX || JUCE_BSD

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "JuceCompat.h"

namespace juce
{

class MessageThread : public Thread, private LinuxEventLoopInternal::Listener
{
public:
    MessageThread() : Thread("JUCE Plugin Message Thread")
    {
        if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
            wakePipe[0] = wakePipe[1] = -1;
        start();
    }

    ~MessageThread() override
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();
        for (const int fd : wakePipe)
            if (fd >= 0)
                close(fd);
    }

    void start()
    {
        startThread(Priority::high);

        // Wait for setCurrentThreadAsMessageThread() and getInstance to be executed
        // before leaving this method
        threadInitialised.wait(10000);
    }

    void stop()
    {
        signalThreadShouldExit();
        if (wakePipe[1] >= 0)
            [[maybe_unused]] const auto written = write(wakePipe[1], "", 1);
        stopThread(-1);

        char drained[16];
        while (wakePipe[0] >= 0 && read(wakePipe[0], drained, sizeof(drained)) > 0) {}
    }

    bool isRunning() const noexcept { return isThreadRunning(); }

    void run() override
    {
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        XWindowSystem::getInstance();

        threadInitialised.signal();

        bool woken = false;
        while (!threadShouldExit())
        {
            if (juceCompat::dispatchNextMessage(true))
                woken = false;
            else if (woken || wakePipe[0] < 0)
            {
                // Woken with nothing to dispatch: a descriptor may stay ready unread, so back
                // off as JUCE's own loop does rather than spin.
                Thread::sleep(1);
                woken = false;
            }
            else
                woken = sleepUntilNextEvent();
        }
        LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    }

private:
    // Waits until a descriptor of the event loop or the wake-up pipe is ready, and empties the
    // pipe. A descriptor registered meanwhile writes to the pipe. True when one of the event
    // loop's was ready.
    bool sleepUntilNextEvent()
    {
        fds.clear();
        fds.push_back({ wakePipe[0], POLLIN, 0 });
        for (const int fd : LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back({ fd, POLLIN, 0 });
        if (poll(fds.data(), static_cast<nfds_t>(fds.size()), -1) <= 0)
            return false;
        if (fds[0].revents != 0)
            drainWakePipe();
        return std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents != 0; });
    }

    void fdCallbacksChanged() override { wake(); }

    void wake()
    {
        if (wakePipe[1] >= 0)
            [[maybe_unused]] const auto written = write(wakePipe[1], "", 1);
    }

    void drainWakePipe()
    {
        char drained[16];
        while (wakePipe[0] >= 0 && read(wakePipe[0], drained, sizeof(drained)) > 0) {}
    }

    WaitableEvent threadInitialised;
    int wakePipe[2] { -1, -1 };
    std::vector<pollfd> fds;
    JUCE_DECLARE_NON_MOVEABLE(MessageThread)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageThread)
};

//==============================================================================
/** @internal */
class HostDrivenEventLoop
{
public:
    HostDrivenEventLoop()
    {
        messageThread->stop();
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void processPendingEvents()
    {
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        for (;;)
            if (!juceCompat::dispatchNextMessage(true))
                return;
    }

    ~HostDrivenEventLoop() { messageThread->start(); }

private:
    SharedResourcePointer<MessageThread> messageThread;
};

} // namespace juce

#endif
