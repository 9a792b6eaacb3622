// Loads the built VELMORAN.vst3 through JUCE's VST3 hosting, as a DAW would, and checks
// what a host sees and hears. Usage: velmoran_vst3_host /absolute/path/VELMORAN.vst3
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <memory>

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
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cout << "usage: velmoran_vst3_host /absolute/path/VELMORAN.vst3" << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::String path = juce::File(juce::String::fromUTF8(argv[1])).getFullPathName();
    Checks checks;
    checks.expect(juce::File(path).isDirectory(), "bundle exists at " + path);

    juce::VST3PluginFormat format;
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

    std::cout << checks.passed << " passed, " << checks.failed << " failed" << std::endl;
    return checks.failed == 0 ? 0 : 1;
}
