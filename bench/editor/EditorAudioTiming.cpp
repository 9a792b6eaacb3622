// How the audio thread fares with the editor open: renders paced 256-sample blocks on an audio
// thread, first with no editor, then with the editor on screen and the internal clock running,
// and prints the ratio of the longest processBlock call to the median of each run.
// Needs a display (run under xvfb-run on a machine without one).
#include "JuceCompat.h"
#include "VelmoranEditor.h"
#include "VelmoranProcessor.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
// Programs other than JUCE's standalone wrapper bring their own X error handler; without one a
// bare X server without a window manager ends the process on its first complaint.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

void runMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juceCompat::dispatchNextMessage(true))
            juce::Thread::sleep(1);
}

struct Timing
{
    double medianUs = 0.0;
    double longestUs = 0.0;
};

// Runs the message loop on this thread while an audio thread renders for the given time.
Timing renderWhileMessagesRun(VelmoranProcessor& processor, int milliseconds)
{
    std::atomic<bool> running { true };
    std::vector<double> durations;
    durations.reserve(20000);
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer chord, none;
        for (int note : { 48, 55, 60, 64, 67, 72 })
            chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
        bool first = true;
        while (running)
        {
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock(buffer, first ? chord : none);
            const auto end = std::chrono::steady_clock::now();
            durations.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            first = false;
            std::this_thread::sleep_until(start + std::chrono::microseconds(5333));
        }
    });
    runMessages(milliseconds);
    running = false;
    audio.join();

    std::sort(durations.begin(), durations.end());
    return { durations[durations.size() / 2], durations.back() };
}

void print(const char* name, const Timing& t)
{
    std::cout << "process_block_us " << name << " median " << t.medianUs << " longest " << t.longestUs << "\n"
              << "longest_to_median " << name << " " << t.longestUs / std::max(t.medianUs, 1e-9) << "\n";
}
}

int main()
{
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoranProcessor processor;
    processor.setPlayConfigDetails(0, 2, 48000.0, 256);
    processor.prepareToPlay(48000.0, 256);

    print("without_editor", renderWhileMessagesRun(processor, 3000));

    processor.setClockRunning(true);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    editor->addToDesktop(0);
    editor->setVisible(true);
    print("with_editor", renderWhileMessagesRun(processor, 3000));
    editor.reset();
    return 0;
}
