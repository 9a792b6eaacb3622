# JUCE 7.0.5 runs its timers from a thread of their own that sleeps until the first timer is due,
# usually several times per tick because it counts whole milliseconds and is also woken each time
# a timer fires, and then posts a message to the message thread, which runs the callbacks. For
# an instance whose only work is its 16 ms tick, those wake-ups are most of what it costs while
# idle. On Linux the instrument's code is built from a copy of Debian's juce_events in which the
# message loop itself waits on a timerfd for the first timer (MessageLoopTimerThread.inc): one
# wake-up of one thread per tick, in the plug-in's own message thread or in the host's run loop
# alike. Timers still run on the message thread in the order they come due; one of 100 ms or
# more may run up to an eighth of its period late to share the wake-up of a faster one. Only the
# targets with VELMORAN_MESSAGE_LOOP_TIMER set get the copy; the hosts built here keep Debian's.

set(velmoran_events_root ${CMAKE_BINARY_DIR}/juce_events_copy)
set(velmoran_events ${velmoran_events_root}/juce_events)
set(velmoran_timer_path timers/juce_Timer.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/JucePatching.cmake)
velmoran_copy_juce_module(${velmoran_events_root} juce_events ${velmoran_timer_path} velmoran_timer)

velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "([\r\n])namespace juce"
    "\\1#if JUCE_LINUX\n #include <sys/timerfd.h>\n#endif\n\nnamespace juce")

# The message loop's members take the place of the call that started the thread.
velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "void handleAsyncUpdate\\(\\) override[\r\n ]+{[\r\n ]+startThread \\(Priority::high\\);[\r\n ]+}"
    "#if JUCE_LINUX\n    #include \"${CMAKE_CURRENT_LIST_DIR}/MessageLoopTimerThread.inc\"\n   #else\n    void handleAsyncUpdate() override\n    {\n        startThread (Priority::high);\n    }\n   #endif")

# The timerfd leaves the message loop before the timers go.
velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "~TimerThread\\(\\) override[\r\n ]+{"
    "~TimerThread() override\n    {\n       #if JUCE_LINUX\n        detachFromEventLoop();\n       #endif")

# A message loop that serves the timers counts as a running timer thread.
velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "if \\(! isThreadRunning\\(\\)\\)[\r\n ]+{[\r\n ]+// \\(This is relied on"
    "if (! isThreadRunning() && ! servedByMessageLoop())\n        {\n            // (This is relied on")
velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "void callTimersSynchronously\\(\\)"
    "bool servedByMessageLoop() const noexcept\n    {\n       #if JUCE_LINUX\n        return loopTimerFd >= 0;\n       #else\n        return false;\n       #endif\n    }\n\n    void callTimersSynchronously()")

# A timer's period counts from the moment it is started, not from the loop's last wake-up.
velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "void addTimer \\(Timer\\* t\\)[\r\n ]+{"
    "void addTimer (Timer* t)\n    {\n       #if JUCE_LINUX\n        syncLoopClock();\n       #endif\n")
velmoran_patch_text(velmoran_timer juce_Timer.cpp
    "void resetTimerCounter \\(Timer\\* t\\) noexcept[\r\n ]+{"
    "void resetTimerCounter (Timer* t) noexcept\n    {\n       #if JUCE_LINUX\n        syncLoopClock();\n       #endif\n")

velmoran_write_juce_file(${velmoran_events_root} juce_events ${velmoran_timer_path} "${velmoran_timer}")

# The copy's sources go to the targets with VELMORAN_MESSAGE_LOOP_TIMER set, Debian's to every other.
velmoran_use_juce_copy(juce_events ${velmoran_events} VELMORAN_MESSAGE_LOOP_TIMER)
