#include "VelmoranProcessor.h"

#include <cmath>

void VelmoranProcessor::prepareToPlay(double sampleRate, int)
{
    currentSampleRate = sampleRate;
    engine.prepare(static_cast<float>(sampleRate), wavetables.get());
}

bool VelmoranProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void VelmoranProcessor::renderBetweenEvents(float* left, float* right, int from, int to, double start, double bpm)
{
    engine.renderBlock(audioPatch, static_cast<float>(bpm), start + from * bpm / 60.0 / currentSampleRate,
                       left + from, right + from, to - from);
}

VelmoranProcessor::BlockClock VelmoranProcessor::readClock(int samples)
{
    BlockClock clock { internalTempo(), internalPpq };
    const bool runClock = internalClockRunning.load();

    bool playing = false;
    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            // The host's numbers are taken only when they are numbers a clock can run on.
            if (const auto tempo = position->getBpm(); tempo && std::isfinite(*tempo) && *tempo > 0.0)
                clock.bpm = *tempo;
            if (position->getIsPlaying())
            {
                playing = true;
                if (const auto ppq = position->getPpqPosition(); ppq && std::isfinite(*ppq))
                    clock.start = *ppq;
            }
        }
    }
    hostPlaying = playing;

    if (!playing)
        internalPpq = runClock ? internalPpq + samples * clock.bpm / 60.0 / currentSampleRate : 0.0;

    ppqPosition = clock.start;
    return clock;
}

void VelmoranProcessor::takeParameterChanges()
{
    // The count is taken before the values, so a change landing meanwhile is read next block.
    const unsigned count = patchParameters.changeCount();
    if (count == audioReadAt)
        return;
    const unsigned writes = changeWrites.load();
    if ((writes & 1u) != 0)
        return;
    patchParameters.readPatch(readPatch);
    // A change whose writing began meanwhile may have been read in part: the read is dropped.
    if (changeWrites.load() != writes)
        return;
    audioPatch = readPatch;
    audioReadAt = count;
}

void VelmoranProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    const int n = buffer.getNumSamples();
    const BlockClock clock = readClock(n);
    takeParameterChanges();

    if (buffer.getNumChannels() < 2 || n <= 0)
    {
        for (const auto metadata : midi)
            engine.handleMidiMessage(audioPatch, metadata.data, metadata.numBytes);
        return;
    }

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);

    // Each MIDI event takes effect at its own sample: the block is rendered in pieces between them.
    int done = 0;
    for (const auto metadata : midi)
    {
        const int p = juce::jlimit(0, n, metadata.samplePosition);
        if (p > done)
        {
            renderBetweenEvents(left, right, done, p, clock.start, clock.bpm);
            done = p;
        }
        engine.handleMidiMessage(audioPatch, metadata.data, metadata.numBytes);
    }

    if (done < n)
        renderBetweenEvents(left, right, done, n, clock.start, clock.bpm);
}
