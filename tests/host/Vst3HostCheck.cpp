// Loads the built VELMORAN.vst3 through JUCE's VST3 hosting, as a DAW would, and checks
// what a host sees and hears. Usage: velmoran_vst3_host /absolute/path/VELMORAN.vst3 [--idle]
// (--idle: only the check that an idle instance sleeps)
#include "../common/ExpectedParameters.h"
#include "../common/HostedParameters.h"
#include "../common/ThreadUsage.h"
#include "../common/XErrors.h"
#include "JuceCompat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Checks
{
    int passed = 0;
    int failed = 0;

    void expect(bool ok, const juce::String& what)
    {
        if (ok)
            ++passed;
        else
        {
            ++failed;
            std::cout << "FAILED: " << what << std::endl;
        }
    }

    // Prints the counts; the exit status.
    int report() const
    {
        std::cout << passed << " passed, " << failed << " failed" << std::endl;
        return failed == 0 ? 0 : 1;
    }
};

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(juce::VST3PluginFormat& format, const juce::String& path,
                                                      double rate, int block, Checks& checks)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, path);
    checks.expect(types.size() == 1, "the bundle holds one plug-in");
    if (types.isEmpty())
        return nullptr;

    const auto& d = *types[0];
    checks.expect(d.name == "VELMORAN", "name is VELMORAN, got " + d.name);
    checks.expect(d.manufacturerName == "zemblatt", "vendor is zemblatt, got " + d.manufacturerName);
    checks.expect(d.version == "4.1.0", "version is 4.1.0, got " + d.version);
    checks.expect(d.isInstrument, "reported as an instrument");
    checks.expect(d.category.contains("Instrument") && d.category.contains("Synth"),
                  "category Instrument|Synth, got " + d.category);

    juce::String error;
    auto instance = format.createInstanceFromDescription(d, rate, block, error);
    checks.expect(instance != nullptr, "instance created: " + error);
    return instance;
}

// Renders blocks of the given sizes with a note on and off; true when every sample is finite.
bool renderFinite(juce::AudioPluginInstance& plugin, double rate, const std::vector<int>& blockSizes, float& peak)
{
    bool finite = true;
    peak = 0.0f;
    int blockIndex = 0;
    for (int size : blockSizes)
    {
        juce::AudioBuffer<float> buffer(2, size);
        buffer.clear();
        juce::MidiBuffer midi;
        if (blockIndex == 1)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 57, (juce::uint8) 100), 0);
            midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 90), size / 2);
        }
        if (blockIndex == (int) blockSizes.size() - 2)
        {
            midi.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
            midi.addEvent(juce::MidiMessage::noteOff(1, 64), 0);
        }
        plugin.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
            {
                const float s = buffer.getSample(ch, i);
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::abs(s));
            }
        ++blockIndex;
    }
    juce::ignoreUnused(rate);
    return finite;
}

// Runs the host's message loop for a while, as a DAW's main thread would between two blocks.
void runHostLoopFor(double ms)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juceCompat::dispatchNextMessage(true))
            juce::Thread::sleep(1);
}

// Sounds that depend on engine stages still under construction; switch on once they render.
constexpr bool checkOscillatorLevel = true;
constexpr bool checkModWheelRoute = true;

// Renders 256-sample blocks, running the host's message loop between them, until a block's peak
// satisfies the condition; false after 20 s.
bool renderUntil(juce::AudioPluginInstance& plugin, juce::MidiBuffer& firstMidi, bool& finite,
                 const std::function<bool(float)>& condition)
{
    juce::AudioBuffer<float> buffer(2, 256);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    for (int block = 0; juce::Time::getMillisecondCounterHiRes() < deadline; ++block)
    {
        juce::MidiBuffer none;
        plugin.processBlock(buffer, block == 0 ? firstMidi : none);
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                finite = finite && std::isfinite(buffer.getSample(ch, i));
                peak = std::max(peak, std::abs(buffer.getSample(ch, i)));
            }
        if (block > 0 && condition(peak))
            return true;
        runHostLoopFor(5.0);
    }
    return false;
}

bool renderUntilSound(juce::AudioPluginInstance& plugin, bool& finite, juce::MidiBuffer midi = {})
{
    return renderUntil(plugin, midi, finite, [](float peak) { return peak > 0.01f; });
}

bool renderUntilSilence(juce::AudioPluginInstance& plugin, bool& finite, juce::MidiBuffer midi = {})
{
    return renderUntil(plugin, midi, finite, [](float peak) { return peak < 1.0e-5f; });
}

void checkParameterList(juce::AudioPluginInstance& plugin, Checks& checks)
{
    const auto expected = expectedParameters();
    const auto& params = plugin.getParameters();
    checks.expect(params.size() >= 162, "the host sees at least 162 parameters, got " + juce::String(params.size()));
    if (params.size() < 162)
        return;

    int wrongNames = 0;
    int wrongIds = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        auto* p = params[static_cast<int>(i)];
        const auto name = p->getName(1024);
        if (name.toStdString() != expected[i].name)
        {
            ++wrongNames;
            std::cout << "  position " << i + 1 << ": name " << name << ", expected " << expected[i].name << std::endl;
        }
        // The VST3 parameter ID is the hash of the string ID with the top bit cleared.
        const auto vstId = static_cast<juce::uint32>(juce::String(expected[i].id).hashCode()) & 0x7fffffffu;
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p);
        if (hosted == nullptr || hosted->getParameterID() != juce::String(vstId))
        {
            ++wrongIds;
            std::cout << "  position " << i + 1 << ": not the ID of " << expected[i].id << std::endl;
        }
    }
    checks.expect(wrongNames == 0, "162 parameter names in order (" + juce::String(wrongNames) + " wrong)");
    checks.expect(wrongIds == 0, "162 parameter IDs in order (" + juce::String(wrongIds) + " wrong)");

    // Swedish letters survive the UTF-16 of the VST3 interface.
    const HostedParameters hp(plugin);
    checks.expect(hp["warmth"].getName(100) == juce::String::fromUTF8("Värme"), "name with ä: Värme");
    checks.expect(hp["delayFb"].getName(100) == juce::String::fromUTF8("Eko-återkoppling"),
                  "name with å: Eko-återkoppling");
    checks.expect(hp["keytrack"].getName(100) == juce::String::fromUTF8("Key-följ"), "name with ö: Key-följ");
    checks.expect(hp["lfo1Shape"].getText(2.0f / 8.0f, 100) == juce::String::fromUTF8("Såg"), "choice text Såg");
    checks.expect(hp["aTable"].getText(10.0f / 11.0f, 100) == juce::String::fromUTF8("Kör"), "choice text Kör");
    checks.expect(hp["m1Dst"].getText(2.0f / 15.0f, 100) == juce::String::fromUTF8("A tonhöjd"),
                  "choice text A tonhöjd");
}

void checkValueTexts(juce::AudioPluginInstance& plugin, Checks& checks)
{
    const HostedParameters hp(plugin);
    const auto text = [&hp](const std::string& id) { return hp[id].getText(hp[id].getDefaultValue(), 1024); };
    checks.expect(text("cutoff") == "3.0 kHz", "default cutoff reads 3.0 kHz, got " + text("cutoff"));
    checks.expect(text("bpm") == "126.00", "default tempo reads 126.00, got " + text("bpm"));
    checks.expect(text("m1Amt") == "0 %", "default amount reads 0 %, got " + text("m1Amt"));
    checks.expect(hp["m1Amt"].getText(0.0f, 1024) == "-100 %", "amount -1 reads -100 %");
    checks.expect(hp["m1Amt"].getText(0.625f, 1024) == "+25 %", "amount 0.25 reads +25 %");
    checks.expect(hp["aOct"].getText(5.0f / 6.0f, 1024) == "+2", "octave 2 reads +2");
    checks.expect(hp["env1D"].getText(1.0f, 1024) == "5.00 s", "decay 5000 ms reads 5.00 s");
    checks.expect(hp["glide"].getText(0.5f, 1024) == "80 ms", "glide at mid travel reads 80 ms");

    // Typed text comes back through the plug-in's own parsing.
    auto& cutoff = hp["cutoff"];
    checks.expect(cutoff.getText(cutoff.getValueForText("500 Hz"), 1024) == "500 Hz", "typed 500 Hz reads back");
    checks.expect(cutoff.getValueForText("2.5 kHz") == 0.0f, "typed 2.5 kHz is 2.5 Hz, held at the range start");
}

void checkAutomationIsHeard(juce::AudioPluginInstance& plugin, Checks& checks)
{
    const HostedParameters hp(plugin);
    // Everything that could sound off, except the sub oscillator's route to the output.
    for (const char* id : { "aLevel", "bLevel", "sub", "noise", "delayMix", "revMix", "chorus", "dist", "magi" })
        hp.set(id, 0.0f);
    hp.set("filterOn", 0.0f);
    hp.set("env1S", 1.0f);
    hp.set("mono", 0.0f);
    for (int slot = 1; slot <= 16; ++slot)
        hp.set("m" + std::to_string(slot) + "Src", 0.0f);

    bool finite = true;
    juce::MidiBuffer noteOn;
    noteOn.addEvent(juce::MidiMessage::noteOn(1, 48, (juce::uint8) 110), 0);
    checks.expect(renderUntilSilence(plugin, finite, noteOn), "a held note with every source at 0 is silent");

    hp.set("sub", 1.0f);
    checks.expect(renderUntilSound(plugin, finite), "automating sub to 100 % is heard");
    hp.set("sub", 0.0f);
    checks.expect(renderUntilSilence(plugin, finite), "automating sub back to 0 % silences it");

    // A host value that is not a number must not reach the engine: the level scales every sample.
    hp.set("sub", 1.0f);
    hp.set("level", std::numeric_limits<float>::quiet_NaN());
    hp.set("env1S", std::numeric_limits<float>::quiet_NaN());
    hp.set("cutoff", std::numeric_limits<float>::quiet_NaN());
    bool finiteAfterNaN = true;
    checks.expect(renderUntilSound(plugin, finiteAfterNaN), "NaN automation of the level still sounds");
    for (int i = 0; i < 20; ++i)
        renderUntilSound(plugin, finiteAfterNaN);
    checks.expect(finiteAfterNaN, "every sample finite after NaN automation");
    hp.set("level", 0.7f / 1.5f);
    hp.set("env1S", 1.0f);
    hp.set("cutoff", 0.5f);
    hp.set("sub", 0.0f);
    checks.expect(renderUntilSilence(plugin, finite), "silent again after the NaN automation");

    if (checkOscillatorLevel)
    {
        hp.set("aLevel", 1.0f);
        checks.expect(renderUntilSound(plugin, finite), "oscillator A level 100 % is heard");
        hp.set("aLevel", 0.0f);
        checks.expect(renderUntilSilence(plugin, finite), "oscillator A level 0 % is silent");
    }

    // The modulation wheel arrives as controller 1, through JUCE's controller emulation.
    hp.setIndex("m1Src", 10, 19);  // Modhjul
    hp.setIndex("m1Dst", 8, 16);   // Sub
    hp.set("m1Amt", 1.0f);
    checks.expect(renderUntilSilence(plugin, finite), "wheel route at wheel 0 is silent");
    if (checkModWheelRoute)
    {
        const auto only = [](const juce::MidiMessage& m) {
            juce::MidiBuffer midi;
            midi.addEvent(m, 0);
            return midi;
        };
        for (const auto& other : { juce::MidiMessage::controllerEvent(1, 7, 127), juce::MidiMessage::controllerEvent(16, 2, 127),
                                   juce::MidiMessage::pitchWheel(1, 0x3fff), juce::MidiMessage::channelPressureChange(1, 127) })
            checks.expect(renderUntilSilence(plugin, finite, only(other)),
                          "the wheel route ignores " + other.getDescription());
        for (const int channel : { 1, 16 })
        {
            const juce::String on = "controller 1 on channel " + juce::String(channel);
            checks.expect(renderUntilSound(plugin, finite, only(juce::MidiMessage::controllerEvent(channel, 1, 127))),
                          on + " through the wheel route is heard");
            checks.expect(renderUntilSilence(plugin, finite, only(juce::MidiMessage::controllerEvent(channel, 1, 0))),
                          on + " back at 0 is silent");
        }
    }
    else
        std::cout << "skipped: controller 1 through a wheel route" << std::endl;
    if (!checkOscillatorLevel)
        std::cout << "skipped: oscillator A level" << std::endl;

    checks.expect(finite, "every sample finite while automating");
}

// With its editor open in a window, the plug-in's timers run in the host's run loop instead of
// its own message thread; automation must still be heard. Needs a display.
void checkAutomationIsHeardWithTheEditorOpen(juce::AudioPluginInstance& plugin, Checks& checks)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cout << "skipped: automation with the editor open (no display)" << std::endl;
        return;
    }
    juce::DocumentWindow window("VELMORAN", juce::Colours::black, juce::DocumentWindow::closeButton);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    checks.expect(editor != nullptr, "the plug-in has an editor");
    if (editor == nullptr)
        return;
    window.setContentNonOwned(editor.get(), true);
    window.setVisible(true);
    runHostLoopFor(200.0);

    const HostedParameters hp(plugin);
    bool finite = true;
    hp.set("sub", 1.0f);
    checks.expect(renderUntilSound(plugin, finite), "with the editor open, automating sub to 100 % is heard");
    hp.set("sub", 0.0f);
    checks.expect(renderUntilSilence(plugin, finite), "with the editor open, automating sub back to 0 % silences it");
    checks.expect(finite, "every sample finite with the editor open");

    window.clearContentComponent();
    editor.reset();
}
}

// Every sample finite, not denormal and inside the output clip.
bool sane(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float s = buffer.getSample(ch, i);
            if (!std::isfinite(s) || std::fpclassify(s) == FP_SUBNORMAL || std::abs(s) > 1.0f)
                return false;
        }
    return true;
}

// The common sample rates and block sizes, odd ones included, each with notes playing.
void checkRatesAndBlockSizes(juce::AudioPluginInstance& plugin, Checks& checks)
{
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        bool ok = true;
        for (int block : { 1, 16, 64, 100, 256, 512, 1024, 4096, 8192 })
        {
            plugin.releaseResources();
            plugin.setPlayConfigDetails(0, 2, rate, block);
            plugin.prepareToPlay(rate, block);
            juce::AudioBuffer<float> buffer(2, block);
            const int blocks = std::max(2, static_cast<int>(rate * 0.1) / block);
            for (int b = 0; b < blocks; ++b)
            {
                juce::MidiBuffer midi;
                if (b == 0)
                    for (int note : { 36, 60, 67, 79 })
                        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 110), 0);
                if (b == blocks / 2)
                    midi.addEvent(juce::MidiMessage::noteOff(1, 60), block / 2);
                plugin.processBlock(buffer, midi);
                ok = ok && sane(buffer);
            }
        }
        checks.expect(ok, "sane output at " + juce::String(rate) + " Hz for every block size");
    }
}

// Random values on every parameter, every block, from the host thread while notes play.
void checkParameterFuzzing(juce::AudioPluginInstance& plugin, Checks& checks)
{
    plugin.releaseResources();
    plugin.setPlayConfigDetails(0, 2, 48000.0, 256);
    plugin.prepareToPlay(48000.0, 256);
    juce::Random random(20261216);
    juce::AudioBuffer<float> buffer(2, 256);
    bool ok = true;
    for (int b = 0; b < 400; ++b)
    {
        for (auto* parameter : plugin.getParameters())
            if (random.nextInt(4) == 0)
                parameter->setValue(random.nextFloat());
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 30 + random.nextInt(70), (juce::uint8) (1 + random.nextInt(127))),
                      random.nextInt(256));
        if (b % 3 == 0)
            midi.addEvent(juce::MidiMessage::allNotesOff(1), random.nextInt(256));
        if (b % 5 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128)), random.nextInt(256));
        plugin.processBlock(buffer, midi);
        ok = ok && sane(buffer);
        if (b % 50 == 0)
            runHostLoopFor(20.0);  // the host's loop runs now and then, as a DAW's does
    }
    checks.expect(ok, "sane output while every parameter is fuzzed");
}

// A few parameters moved as host automation, the same way on every instance it is given.
void moveSomeParameters(juce::AudioPluginInstance& plugin)
{
    const HostedParameters hp(plugin);
    hp.set("cutoff", 0.31f);
    hp.set("res", 0.66f);
    hp.setIndex("aTable", 3, 12);
    hp.setIndex("bWarp", 2, 7);
    hp.set("bLevel", 0.5f);
    hp.set("revMix", 0.4f);
    hp.set("delayMix", 0.3f);
    hp.setIndex("m2Src", 1, 19);
    hp.setIndex("m2Dst", 10, 16);
    hp.set("m2Amt", 0.8f);
    hp.set("bpm", 0.25f);
}

// Appends a rendered block to a recording, its left channel and then its right.
void appendBlock(std::vector<float>& out, const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + buffer.getNumSamples());
}

std::vector<float> renderPhrase(juce::AudioPluginInstance& plugin)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer(2, 256);
    for (int block = 0; block < 60; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 48, (juce::uint8) 100), 3);
            midi.addEvent(juce::MidiMessage::noteOn(1, 55, (juce::uint8) 80), 100);
        }
        if (block == 30)
            midi.addEvent(juce::MidiMessage::noteOff(1, 48), 0);
        plugin.processBlock(buffer, midi);
        appendBlock(out, buffer);
    }
    return out;
}

// State saved through VST3 and restored into a fresh instance brings back every parameter and
// the same sound as an instance whose parameters were set by hand.
void checkStateRoundTrip(juce::VST3PluginFormat& format, const juce::String& path, Checks& checks)
{
    auto original = loadPlugin(format, path, 48000.0, 256, checks);
    auto byHand = loadPlugin(format, path, 48000.0, 256, checks);
    auto restored = loadPlugin(format, path, 48000.0, 256, checks);
    if (original == nullptr || byHand == nullptr || restored == nullptr)
        return;

    moveSomeParameters(*original);
    moveSomeParameters(*byHand);
    // The host's loop runs meanwhile, as a DAW's would: once a host has driven the plug-in's
    // messages from its loop (the editor check above), JUCE 8's wrapper leaves them there.
    runHostLoopFor(100.0);

    juce::MemoryBlock state;
    original->getStateInformation(state);
    checks.expect(state.getSize() > 9 && std::memcmp(state.getData(), "VC2!", 4) == 0, "state block starts with VC2!");
    restored->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    int differing = 0;
    for (int i = 0; i < original->getParameters().size(); ++i)
        differing += original->getParameters()[i]->getValue() != restored->getParameters()[i]->getValue() ? 1 : 0;
    checks.expect(differing == 0, "restored parameters equal the saved ones, " + juce::String(differing) + " differ");

    for (auto* p : { byHand.get(), restored.get() })
    {
        p->setPlayConfigDetails(0, 2, 48000.0, 256);
        p->prepareToPlay(48000.0, 256);
    }
    const auto expected = renderPhrase(*byHand);
    const auto heard = renderPhrase(*restored);
    checks.expect(expected == heard, "restored instance renders the same audio");
    float peak = 0.0f;
    for (float s : heard)
        peak = std::max(peak, std::abs(s));
    checks.expect(peak > 0.01f, "the phrase sounds");
}

// The plug-in's own component state inside a block of JUCE's VST3 host, and the same host block
// with another component state in its place.
juce::MemoryBlock componentState(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize()))
        if (const auto* element = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(element->getAllSubText());
    return component;
}

juce::MemoryBlock withComponentState(const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    juce::MemoryBlock result;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName("IComponent"))
        {
            element->deleteAllTextElements();
            element->addTextElement(component.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary(*xml, result);
        }
    return result;
}

// The plug-in's own block at the front of a component state: "VC2!", its XML length, the XML and
// a zero byte; the VST3 wrapper's private data follows it.
size_t ownBlockSize(const juce::MemoryBlock& component)
{
    const auto* b = static_cast<const unsigned char*>(component.getData());
    if (component.getSize() < 8)
        return 0;
    return 9 + (size_t) (b[4] | (b[5] << 8) | (b[6] << 16) | ((juce::uint32) b[7] << 24));
}

std::vector<float> normalisedValues(juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (int i = 0; i < (int) expectedParameters().size(); ++i)
        values.push_back(plugin.getParameters()[i]->getValue());
    return values;
}

void setRandomValues(juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (int i = 0; i < (int) expectedParameters().size(); ++i)
        plugin.getParameters()[i]->setValue(random.nextFloat());
}

// Whatever the host set before, a restore leaves every parameter at the normalised form of its
// saved value, the form a fresh instance restored from the same block shows: exactly for
// stepped parameters (an on/off switch set to 0.72 was saved as on and comes back as 1), within
// 1e-6 for continuous ones.
void checkExactRestore(juce::VST3PluginFormat& format, const juce::String& path, Checks& checks)
{
    auto plugin = loadPlugin(format, path, 48000.0, 256, checks);
    if (plugin == nullptr)
        return;

    for (const int seed : { 11, 12, 13 })
    {
        juce::Random random(seed);
        setRandomValues(*plugin, random);
        juce::MemoryBlock saved;
        plugin->getStateInformation(saved);
        setRandomValues(*plugin, random);
        plugin->setStateInformation(saved.getData(), (int) saved.getSize());

        auto fresh = loadPlugin(format, path, 48000.0, 256, checks);
        if (fresh == nullptr)
            return;
        fresh->setStateInformation(saved.getData(), (int) saved.getSize());

        const auto restored = normalisedValues(*plugin);
        const auto expected = normalisedValues(*fresh);
        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const bool stepped = plugin->getParameters()[(int) i]->getNumSteps()
                                 != juce::AudioProcessor::getDefaultNumParameterSteps();
            if (stepped ? restored[i] != expected[i] : std::abs(restored[i] - expected[i]) > 1.0e-6f)
            {
                ++differing;
                std::cout << "  seed " << seed << ": " << expectedParameters()[i].id << " restored as " << restored[i]
                          << ", saved as " << expected[i] << std::endl;
            }
        }
        checks.expect(differing == 0, "seed " + juce::String(seed) + ": every parameter restored exactly, "
                                          + juce::String(differing) + " differ");
    }
}

// A block that is not a readable state of the plug-in changes nothing, whether the damage is in
// the plug-in's own block or in the private data the VST3 wrapper puts behind it.
void checkDamagedStatesChangeNothing(juce::VST3PluginFormat& format, const juce::String& path, Checks& checks)
{
    auto plugin = loadPlugin(format, path, 48000.0, 256, checks);
    if (plugin == nullptr)
        return;

    juce::Random random(31);
    setRandomValues(*plugin, random);
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto component = componentState(saved);
    const size_t own = ownBlockSize(component);
    checks.expect(own > 9 && own < component.getSize(), "the component state holds the plug-in's block and more");
    if (!(own > 9 && own < component.getSize()))
        return;

    const auto damagedCopy = [&component](const std::function<void(juce::MemoryBlock&)>& damage) {
        juce::MemoryBlock copy(component);
        damage(copy);
        return copy;
    };
    // A private-data trailer: zero word, the data, a size field, the identifier.
    const auto withTrailer = [&component, own](const juce::MemoryBlock& data, juce::uint64 sizeField) {
        juce::MemoryBlock block(component.getData(), own);
        const juce::uint64 zero = 0;
        block.append(&zero, sizeof(zero));
        block.append(data.getData(), data.getSize());
        block.append(&sizeField, sizeof(sizeField));
        block.append("JUCEPrivateData", 15);
        return block;
    };
    const juce::MemoryBlock abc("abc", 3);
    const juce::uint64 wholeBlock = own + 8 + 3 + 8 + 15;
    // A value tree that claims two billion children and brings a hundred.
    juce::MemoryBlock manyChildren;
    {
        juce::MemoryOutputStream out(manyChildren, false);
        out.writeString("JUCEPrivateData");
        out.writeCompressedInt(0);
        out.writeCompressedInt(0x7fffffff);
        for (int i = 0; i < 100; ++i)
        {
            out.writeString("a");
            out.writeCompressedInt(0);
            out.writeCompressedInt(0);
        }
    }
    // A block of the plug-in's own form that names a sound but sets no parameter.
    juce::MemoryBlock noParameter;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML("<VELMORAN name=\"x\" index=\"3\" uiScale=\"0.7\"/>"),
                                          noParameter);
    // The cases marked `wrapper` need the bounds check JUCE's VST3 wrapper is patched with; a build
    // on a JUCE the patch does not apply to reads outside the block with them.
    const struct
    {
        const char* what;
        juce::MemoryBlock component;
        bool wrapper = false;
    } cases[] = {
        { "a block of the plug-in's that sets no parameter", noParameter, false },
        { "the plug-in's XML cut short by its length field",
          damagedCopy([](juce::MemoryBlock& b) { static_cast<char*>(b.getData())[4] -= 40; }), false },
        { "a broken closing tag in the plug-in's XML",
          damagedCopy([own](juce::MemoryBlock& b) { static_cast<char*>(b.getData())[own - 3] = 'X'; }), false },
        { "a broken closing tag and a last byte that UTF-8 would continue",
          damagedCopy([own](juce::MemoryBlock& b) {
              static_cast<char*>(b.getData())[own - 3] = 'X';
              b.append("\xf0", 1);
          }),
          true },
        { "private data claiming far more than the block", withTrailer(abc, 0x7fffffffffffffffull), true },
        { "private data claiming one byte more than the whole block", withTrailer(abc, wholeBlock + 1), true },
        { "private data claiming one byte more than there is room for", withTrailer(abc, own + 4), true },
        { "private data whose value tree claims two billion children",
          damagedCopy([&](juce::MemoryBlock& b) {
              b = withTrailer(manyChildren, manyChildren.getSize());
              static_cast<char*>(b.getData())[own - 3] = 'X';
          }),
          true },
    };

    // Other values, settled by a restore of their own so the host reads back what the plug-in holds.
    setRandomValues(*plugin, random);
    juce::MemoryBlock current;
    plugin->getStateInformation(current);
    plugin->setStateInformation(current.getData(), (int) current.getSize());
    const auto before = normalisedValues(*plugin);
    juce::MemoryBlock stateBefore;
    plugin->getStateInformation(stateBefore);
    for (const auto& c : cases)
    {
        if (c.wrapper && !VELMORAN_JUCE_PATCH_VST3_PRIVATE_DATA)
        {
            std::cout << "skipped: " << c.what << " (this build's VST3 wrapper does not bounds-check private data)"
                      << std::endl;
            continue;
        }
        const auto block = withComponentState(saved, c.component);
        plugin->setStateInformation(block.getData(), (int) block.getSize());
        checks.expect(normalisedValues(*plugin) == before, juce::String("nothing changes with ") + c.what);
        juce::MemoryBlock stateAfter;
        plugin->getStateInformation(stateAfter);
        checks.expect(stateAfter == stateBefore, juce::String("the state stays byte for byte with ") + c.what);
    }

    // The undamaged block does reach the plug-in's reader along the same way.
    const auto intact = withComponentState(saved, component);
    plugin->setStateInformation(intact.getData(), (int) intact.getSize());
    checks.expect(normalisedValues(*plugin) != before, "the intact block is restored");

    // The bypass the wrapper keeps in its private data still comes back.
    auto* bypass = plugin->getBypassParameter();
    checks.expect(bypass != nullptr, "the host sees a bypass parameter");
    if (bypass == nullptr)
        return;
    bypass->setValue(1.0f);
    juce::MemoryBlock bypassed;
    plugin->getStateInformation(bypassed);
    bypass->setValue(0.0f);
    plugin->setStateInformation(bypassed.getData(), (int) bypassed.getSize());
    checks.expect(bypass->getValue() == 1.0f, "the bypass is restored from the wrapper's private data");
}

// Host automation set right before a block's process call, so that it arrives with that call.
using BlockAutomation = std::function<void(const HostedParameters&, int block)>;

// Renders a held note at 48 kHz in 256-sample blocks, each time from a fresh instance restored to
// the same start state. A paced render takes each block's real duration and runs the host's loop
// meanwhile, as a DAW playing live does; an export renders as fast as it can.
class AutomatedRender
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    AutomatedRender(juce::VST3PluginFormat& f, const juce::String& p, juce::MemoryBlock s, Checks& c)
        : format(f), path(p), start(std::move(s)), checks(c)
    {
    }

    std::vector<float> render(int blocks, const BlockAutomation& automate, bool paced) const
    {
        auto plugin = loadPlugin(format, path, rate, blockSize, checks);
        if (plugin == nullptr)
            return {};
        plugin->setStateInformation(start.getData(), (int) start.getSize());
        plugin->setPlayConfigDetails(0, 2, rate, blockSize);
        plugin->prepareToPlay(rate, blockSize);
        const HostedParameters hp(*plugin);
        juce::AudioBuffer<float> buffer(2, blockSize);
        std::vector<float> out;
        const double blockMs = 1000.0 * blockSize / rate;
        const double begin = juce::Time::getMillisecondCounterHiRes();
        for (int block = 0; block < blocks; ++block)
        {
            automate(hp, block);
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 45, (juce::uint8) 110), 0);
            plugin->processBlock(buffer, midi);
            appendBlock(out, buffer);
            if (paced)
                runHostLoopFor(begin + (block + 1) * blockMs - juce::Time::getMillisecondCounterHiRes());
        }
        plugin->releaseResources();
        return out;
    }

    struct Renders
    {
        std::vector<float> fast, paced;
    };

    // Renders twice as fast as possible and once paced; all three must be equal bit for bit.
    Renders renderEachWay(const juce::String& what, int blocks, const BlockAutomation& automate) const
    {
        Renders r { render(blocks, automate, false), render(blocks, automate, true) };
        const auto again = render(blocks, automate, false);
        checks.expect(!r.fast.empty() && r.fast == again, what + ": two fast renders are equal bit for bit");
        checks.expect(r.fast == r.paced, what + ": a fast render equals one paced in real time, bit for bit");
        return r;
    }

    static float blockPeak(const std::vector<float>& rendered, int block)
    {
        const auto first = rendered.begin() + block * 2 * blockSize;
        float peak = 0.0f;
        for (auto s = first; s != first + 2 * blockSize; ++s)
            peak = std::max(peak, std::abs(*s));
        return peak;
    }

    // The first block from which the render stays silent to its end.
    static int silentFrom(const std::vector<float>& rendered)
    {
        int block = (int) rendered.size() / (2 * blockSize);
        while (block > 0 && blockPeak(rendered, block - 1) < 1.0e-5f)
            --block;
        return block;
    }

private:
    juce::VST3PluginFormat& format;
    const juce::String& path;
    const juce::MemoryBlock start;
    Checks& checks;
};

// Automation a host sends with a process call is heard in that very block, so an export faster
// than real time sounds the same every time and the same as playing live.
void checkAutomationArrivesWithItsBlock(juce::VST3PluginFormat& format, const juce::String& path, Checks& checks)
{
    juce::MemoryBlock start;
    {
        auto plugin = loadPlugin(format, path, AutomatedRender::rate, AutomatedRender::blockSize, checks);
        if (plugin == nullptr)
            return;
        const HostedParameters hp(*plugin);
        // Nothing rings on once the voices fall silent, and the note holds at full level.
        for (const char* id : { "delayMix", "revMix", "chorus" })
            hp.set(id, 0.0f);
        hp.set("env1S", 1.0f);
        hp.set("filterOn", 1.0f);
        plugin->getStateInformation(start);
    }
    const AutomatedRender renders(format, path, std::move(start), checks);

    constexpr int stepBlock = 40;
    const auto step = renders.renderEachWay("level step", 60, [](const HostedParameters& hp, int block) {
        if (block == stepBlock)
            hp.set("level", 0.0f);
    });
    if (step.fast.empty() || step.paced.empty())
        return;
    const int fastFrom = AutomatedRender::silentFrom(step.fast);
    checks.expect(AutomatedRender::blockPeak(step.fast, stepBlock - 1) > 0.01f && fastFrom == stepBlock,
                  "a level step to 0 with block " + juce::String(stepBlock) + " is heard from that block; fast: silent from block "
                      + juce::String(fastFrom) + ", paced: from block " + juce::String(AutomatedRender::silentFrom(step.paced)));

    // The cutoff once per block over 2 s, from its lowest value up.
    constexpr int rampBlocks = 375;
    const auto ramp = renders.renderEachWay("cutoff ramp", rampBlocks, [](const HostedParameters& hp, int block) {
        hp.set("cutoff", (float) block / (float) (rampBlocks - 1));
    });
    checks.expect(!ramp.fast.empty()
                      && !std::equal(ramp.fast.begin(), ramp.fast.begin() + 2 * AutomatedRender::blockSize, step.fast.begin()),
                  "the ramp's first cutoff is heard in the first block");
}

// A loaded instance with no editor and no audio asks for nothing: the threads it started sleep
// until something is asked of them. Run without a display: on a shared X server other clients'
// windows send events that wake the plug-in's message thread. Patched JUCE only; as it ships, its
// plug-in message thread polls every millisecond and its timer thread wakes at least ten times a
// second.
void checkIdleInstanceSleeps(juce::VST3PluginFormat& format, const juce::String& path, Checks& checks)
{
    if (!(VELMORAN_JUCE_PATCH_VST3_IDLE_MESSAGE_THREAD && VELMORAN_JUCE_PATCH_MESSAGE_LOOP_TIMER))
    {
        std::cout << "skipped: an idle instance's wake-ups (JUCE without the idle patches)" << std::endl;
        return;
    }
    // The host's threads include its timer thread, which JUCE's hosting keeps busy with a 60 Hz
    // parameter timer per instance; started here, it is counted as the host's.
    struct NothingToDo : juce::Timer
    {
        void timerCallback() override {}
    } hostTimer;
    hostTimer.startTimer(1000);
    runHostLoopFor(500.0);
    const auto host = ThreadUsage::now();
    auto plugin = loadPlugin(format, path, 48000.0, 256, checks);
    if (plugin == nullptr)
        return;
    plugin->setPlayConfigDetails(0, 2, 48000.0, 256);
    plugin->prepareToPlay(48000.0, 256);
    runHostLoopFor(500.0);
    hostTimer.stopTimer();

    // A thread that polls wakes in every window; one kept busy by a passing cause only in some.
    // The quietest of a few windows counts.
    double wakeUps = 0.0;
    std::string threads;
    for (int window = 0; window < 3 && (window == 0 || wakeUps > 10.0); ++window)
    {
        const auto before = ThreadUsage::now();
        const double start = juce::Time::getMillisecondCounterHiRes();
        runHostLoopFor(1500.0);
        const double wall = (juce::Time::getMillisecondCounterHiRes() - start) * 1.0e-3;
        const auto after = ThreadUsage::now();
        const double windowWakeUps = after.newThreadsWakeUps(before, wall, host);
        if (window == 0 || windowWakeUps < wakeUps)
        {
            wakeUps = windowWakeUps;
            threads = after.since(before, wall);
        }
    }
    checks.expect(wakeUps <= 10.0, "an idle instance's threads wake at most 10 times a second, got "
                                       + juce::String(wakeUps, 1) + ": " + threads);
    plugin->releaseResources();
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cout << "usage: velmoran_vst3_host /absolute/path/VELMORAN.vst3 [--idle]" << std::endl;
        return 2;
    }

    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::String path = juce::File(juce::String::fromUTF8(argv[1])).getFullPathName();
    Checks checks;
    checks.expect(juce::File(path).isDirectory(), "bundle exists at " + path);

    juce::VST3PluginFormat format;
    if (argc > 2 && juce::String(argv[2]) == "--idle")
    {
        checkIdleInstanceSleeps(format, path, checks);
        return checks.report();
    }

    for (double rate : { 44100.0, 48000.0 })
    {
        auto plugin = loadPlugin(format, path, rate, 4096, checks);
        if (plugin == nullptr)
            break;

        checks.expect(plugin->acceptsMidi(), "accepts MIDI");
        checks.expect(!plugin->producesMidi(), "produces no MIDI");
        checks.expect(plugin->getTotalNumInputChannels() == 0, "no audio input");
        checks.expect(plugin->getTotalNumOutputChannels() == 2, "stereo output");
        checks.expect(plugin->getBusCount(false) == 1 && plugin->getBus(false, 0)->getName() == "Output",
                      "one output bus named Output");

        plugin->setPlayConfigDetails(0, 2, rate, 4096);
        plugin->prepareToPlay(rate, 4096);
        float peak = 0.0f;
        const bool finite = renderFinite(*plugin, rate, { 1, 17, 64, 512, 4096, 17, 1, 512, 4096, 64 }, peak);
        checks.expect(finite, "every sample finite at " + juce::String(rate));
        plugin->releaseResources();
    }

    if (auto plugin = loadPlugin(format, path, 48000.0, 256, checks))
    {
        checkParameterList(*plugin, checks);
        checkValueTexts(*plugin, checks);
        plugin->setPlayConfigDetails(0, 2, 48000.0, 256);
        plugin->prepareToPlay(48000.0, 256);
        checkAutomationIsHeard(*plugin, checks);
        checkAutomationIsHeardWithTheEditorOpen(*plugin, checks);
        plugin->releaseResources();
    }

    checkStateRoundTrip(format, path, checks);
    checkExactRestore(format, path, checks);
    checkDamagedStatesChangeNothing(format, path, checks);
    checkAutomationArrivesWithItsBlock(format, path, checks);

    if (auto plugin = loadPlugin(format, path, 48000.0, 512, checks))
    {
        checkRatesAndBlockSizes(*plugin, checks);
        checkParameterFuzzing(*plugin, checks);
        plugin->releaseResources();
    }

    return checks.report();
}
