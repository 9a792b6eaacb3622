// What VELMORAN costs when it plays nothing: loads the built VST3 bundle in a headless host N
// times (48 kHz, 256-sample blocks, no audio, no editor), lets the message loop run and prints
// the CPU per idle instance and the creation times (in a fresh process, right after the scan
// that read the bundle's description, and later ones); then opens one instance's editor and prints
// its CPU with no notes and with a chord held while the transport runs (the audio, rendered here
// on a thread of its own, is not counted). CPU is process CPU time over wall-clock time, less the
// same host without what is measured; the host's own window around the editor is measured empty
// and left out. The idle figure per instance is also split into the first instance and each
// further one, and given for the threads the plug-in started alone. Each figure is followed by
// the threads that spent it (percent of a core, wake-ups a second). The editor figures need a
// display (Xvfb will do).
//
// Usage: velmoran_idle_bench [N] [--bundle PATH] [--seconds S]
#include "../../tests/common/HostedParameters.h"
#include "JuceCompat.h"
#include "../../tests/common/ThreadUsage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr double settleSeconds = 1.0;
constexpr int firstCreateRuns = 3;
const char* const firstCreateFlag = "--first-create";

// Programs other than JUCE's standalone wrapper bring their own X error handler; without one a
// bare X server without a window manager ends the process on its first complaint.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

double clockSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1.0e-9;
}

double wallSeconds() { return clockSeconds(CLOCK_MONOTONIC); }
double processCpuSeconds() { return clockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Keeps the blocking wait for messages short enough to end a measurement on time.
struct WakeUp : juce::Timer
{
    WakeUp() { startTimer(100); }
    void timerCallback() override {}
};

// Runs the message loop, waiting for messages as a host's event loop does (JUCE's own
// runDispatchLoopUntil polls every millisecond, which would cost more than what is measured).
void runMessageLoop(double seconds)
{
    const WakeUp wakeUp;
    const double end = wallSeconds() + seconds;
    while (wallSeconds() < end)
        juceCompat::dispatchNextMessage(false);
}

// What the process spends while the message loop runs for a while: percent of one core, less
// the CPU seconds `excluded` reports over the same window, and each thread's share.
struct Usage
{
    double percent = 0.0;
    std::string threads;
    double pluginThreadsPercent = 0.0;  // of the threads the host alone did not have
};

// The threads of the host before it loaded the plug-in.
ThreadUsage hostThreads;

Usage measureUsage(double seconds, const std::function<double()>& excluded = {})
{
    const auto threads0 = ThreadUsage::now();
    const double wall0 = wallSeconds();
    const double cpu0 = processCpuSeconds();
    const double excluded0 = excluded ? excluded() : 0.0;
    runMessageLoop(seconds);
    const double excluded1 = excluded ? excluded() : 0.0;
    const double cpu1 = processCpuSeconds();
    const double wall1 = wallSeconds();
    const auto threads1 = ThreadUsage::now();
    return { 100.0 * ((cpu1 - cpu0) - (excluded1 - excluded0)) / (wall1 - wall0),
             threads1.since(threads0, wall1 - wall0),
             threads1.newThreadsPercent(threads0, wall1 - wall0, hostThreads) };
}

double cpuPercent(double seconds, const std::function<double()>& excluded = {})
{
    return measureUsage(seconds, excluded).percent;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::unique_ptr<juce::AudioPluginInstance> createPrepared(juce::VST3PluginFormat& format,
                                                          const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription(description, sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        std::cerr << "cannot create an instance: " << error << std::endl;
        return nullptr;
    }
    instance->setPlayConfigDetails(0, 2, sampleRate, blockSize);
    instance->prepareToPlay(sampleRate, blockSize);
    return instance;
}

// Milliseconds to create and prepare an instance, or a negative number on failure.
double timedCreate(juce::VST3PluginFormat& format, const juce::PluginDescription& description,
                   std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    const double start = wallSeconds();
    instance = createPrepared(format, description);
    return instance != nullptr ? (wallSeconds() - start) * 1000.0 : -1.0;
}

// Child mode: the first instance of a process that never loaded the bundle, as a host opening a
// project creates it from the description it keeps. Prints the milliseconds.
int runFirstCreate(const juce::File& descriptionFile)
{
    juce::PluginDescription description;
    const auto xml = juce::parseXML(descriptionFile);
    if (xml == nullptr || !description.loadFromXml(*xml))
        return 1;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const double ms = timedCreate(format, description, instance);
    if (ms < 0.0)
        return 1;
    std::cout << ms << std::endl;
    return 0;
}

// Median creation time of the first instance in fresh processes of this program.
double firstCreateMs(const juce::PluginDescription& description)
{
    const auto file = juce::File::createTempFile(".xml");
    if (auto xml = description.createXml(); xml == nullptr || !xml->writeTo(file))
        return -1.0;

    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    std::vector<double> runs;
    for (int i = 0; i < firstCreateRuns; ++i)
    {
        juce::ChildProcess child;
        if (child.start(juce::StringArray { self, firstCreateFlag, file.getFullPathName() }, juce::ChildProcess::wantStdOut))
        {
            const auto output = child.readAllProcessOutput();
            if (child.getExitCode() == 0)
                runs.push_back(output.trim().getDoubleValue());
        }
    }
    file.deleteFile();
    return runs.empty() ? -1.0 : median(runs);
}

// A transport that runs from the start of the measurement at 120 BPM, as far as the rendered
// samples have got.
class RunningTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        const auto samples = static_cast<juce::int64>(renderedSamples.load());
        info.setTimeInSamples(samples);
        info.setTimeInSeconds(static_cast<double>(samples) / sampleRate);
        info.setPpqPosition(static_cast<double>(samples) / sampleRate * bpm / 60.0);
        return info;
    }

    std::atomic<long long> renderedSamples { 0 };

private:
    static constexpr double bpm = 120.0;
};

// Renders the instance in real time on a thread of its own, the first block holding an
// eight-note chord, and keeps the thread's CPU time for the caller to leave out.
class ChordRenderer
{
public:
    explicit ChordRenderer(juce::AudioPluginInstance& p) : plugin(p)
    {
        plugin.setPlayHead(&transport);
        thread = std::thread([this] { run(); });
    }

    ~ChordRenderer()
    {
        stop = true;
        thread.join();
        plugin.setPlayHead(nullptr);
    }

    double cpuSeconds() const { return threadCpu.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer chord;
        for (int note : { 36, 48, 55, 60, 63, 67, 70, 74 })
            chord.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        juce::MidiBuffer none;

        const double blockSeconds = blockSize / sampleRate;
        double next = wallSeconds();
        for (bool first = true; !stop.load(); first = false)
        {
            plugin.processBlock(buffer, first ? chord : none);
            transport.renderedSamples += blockSize;
            threadCpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
            next += blockSeconds;
            const double wait = next - wallSeconds();
            if (wait > 0.0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }

    juce::AudioPluginInstance& plugin;
    RunningTransport transport;
    std::atomic<bool> stop { false };
    std::atomic<double> threadCpu { clockSeconds(CLOCK_THREAD_CPUTIME_ID) };
    std::thread thread;
};

// Moving modulation for the views: LFO 1 sweeps A's position, rhythm lane 1 opens the cutoff.
void setMovingSound(juce::AudioPluginInstance& plugin)
{
    const HostedParameters hp(plugin);
    constexpr int sources = 19;
    constexpr int destinations = 16;
    hp.setIndex("m1Src", 1, sources);       // LFO 1
    hp.setIndex("m1Dst", 0, destinations);  // A position
    hp.set("m1Amt", 0.9f);
    hp.setIndex("m2Src", 16, sources);      // Rytm 1
    hp.setIndex("m2Dst", 10, destinations); // Cutoff
    hp.set("m2Amt", 0.8f);
}

struct EditorFigures
{
    bool measured = false;
    double hostWindow = 0.0;
    Usage idle;
    Usage playing;
};

// The host's window around the editor costs the host, not the plug-in: it is measured with an
// empty content of the editor's size first and left out of the editor figures.
EditorFigures measureEditor(juce::VST3PluginFormat& format, const juce::PluginDescription& description, double seconds)
{
    EditorFigures figures;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return figures;

    auto instance = createPrepared(format, description);
    if (instance == nullptr)
        return figures;
    runMessageLoop(settleSeconds);
    const double withoutWindow = cpuPercent(seconds);

    {
        juce::DocumentWindow window("VELMORAN", juce::Colours::black, juce::DocumentWindow::closeButton);
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        if (editor == nullptr)
            return figures;
        juce::Component empty;
        empty.setSize(editor->getWidth(), editor->getHeight());
        editor.reset();
        window.setContentNonOwned(&empty, true);
        window.setVisible(true);
        runMessageLoop(2.0 * settleSeconds);
        const double withEmptyWindow = cpuPercent(seconds);
        figures.hostWindow = withEmptyWindow - withoutWindow;

        editor.reset(instance->createEditorIfNeeded());
        if (editor == nullptr)
            return figures;
        window.setContentNonOwned(editor.get(), true);
        runMessageLoop(2.0 * settleSeconds);
        figures.idle = measureUsage(seconds);
        figures.idle.percent -= withEmptyWindow;

        setMovingSound(*instance);
        {
            ChordRenderer renderer(*instance);
            runMessageLoop(settleSeconds);
            figures.playing = measureUsage(seconds, [&renderer] { return renderer.cpuSeconds(); });
            figures.playing.percent -= withEmptyWindow;
        }
        figures.measured = true;
        window.clearContentComponent();
        editor.reset();
    }
    instance->releaseResources();
    return figures;
}

struct Options
{
    int instances = 16;
    double seconds = 5.0;
    juce::String bundle = VELMORAN_DEFAULT_BUNDLE;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--bundle" && i + 1 < argc)
            options.bundle = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            options.seconds = std::max(0.5, juce::String(argv[++i]).getDoubleValue());
        else
            options.instances = std::max(1, arg.getIntValue());
    }
    return options;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    XSetErrorHandler(ignoreXError);
    if (argc == 3 && juce::String(argv[1]) == firstCreateFlag)
        return runFirstCreate(juce::File(juce::String::fromUTF8(argv[2])));

    const Options options = parseOptions(argc, argv);
    const juce::String path = juce::File(options.bundle).getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, path);
    if (types.size() != 1)
    {
        std::cerr << "no single plug-in in " << path << std::endl;
        return 1;
    }
    const juce::PluginDescription description = *types[0];

    runMessageLoop(settleSeconds);
    const Usage hostAlone = measureUsage(options.seconds);
    hostThreads = ThreadUsage::now();
    const double baselineBefore = hostAlone.percent;

    // One instance first: the plug-in side of JUCE's VST3 wrapper runs a message thread of its
    // own per process while no editor is open, which the first instance starts.
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances(static_cast<size_t>(options.instances));
    std::vector<double> createMs;
    Usage loadedOne;
    for (auto& instance : instances)
    {
        createMs.push_back(timedCreate(format, description, instance));
        if (instance == nullptr)
            return 1;
        if (createMs.size() == 1)
        {
            runMessageLoop(settleSeconds);
            loadedOne = measureUsage(options.seconds);
        }
    }
    runMessageLoop(settleSeconds);
    const Usage loadedUsage = measureUsage(options.seconds);
    const double loaded = loadedUsage.percent;
    for (auto& instance : instances)
        instance->releaseResources();
    instances.clear();

    runMessageLoop(settleSeconds);
    const double baselineAfter = cpuPercent(options.seconds);
    const double baseline = 0.5 * (baselineBefore + baselineAfter);

    const EditorFigures editor = measureEditor(format, description, options.seconds);
    const double first = firstCreateMs(description);

    std::cout << "host_baseline_cpu_percent " << baseline << " (before " << baselineBefore << ", after "
              << baselineAfter << ")\n"
              << "threads_host_alone " << hostAlone.threads << "\n"
              << "instances " << options.instances << ", loaded_cpu_percent " << loaded << "\n"
              << "threads_loaded " << loadedUsage.threads << "\n"
              << "idle_cpu_percent_per_instance " << (loaded - baseline) / options.instances << "\n"
              << "idle_cpu_percent_per_instance_plugin_threads " << loadedUsage.pluginThreadsPercent / options.instances
              << " (the threads the plug-in started; the rest is spent on the host's threads)\n"
              << "idle_cpu_percent_one_instance " << loadedOne.percent - baseline << " (plug-in threads "
              << loadedOne.pluginThreadsPercent << ")\n"
              << "threads_one_instance " << loadedOne.threads << "\n";
    if (options.instances > 1)
        std::cout << "idle_cpu_percent_each_further_instance " << (loaded - loadedOne.percent) / (options.instances - 1) << "\n";
    std::cout << "create_ms_first " << first << "\n"
              << "create_ms_after_scan " << createMs.front() << " (the first instance after the scan, which created and deleted one)\n"
              << "create_ms_later " << median(createMs) << "\n";
    if (editor.measured)
        std::cout << "host_window_cpu_percent " << editor.hostWindow << " (left out of the editor figures)\n"
                  << "editor_idle_cpu_percent " << editor.idle.percent << "\n"
                  << "threads_editor_idle " << editor.idle.threads << "\n"
                  << "editor_playing_cpu_percent " << editor.playing.percent << "\n"
                  << "threads_editor_playing " << editor.playing.threads << " (the renderer's thread included)\n";
    else
        std::cout << "editor figures need a display (run under xvfb-run -a)\n";
    std::cout << std::flush;
    return 0;
}
