#include "SynthEngine.h"

#include <algorithm>

SynthEngine::~SynthEngine()
{
    chorusLine.clear();
    chorusLine.shrink_to_fit();
    for (auto& line : reverbLines)
    {
        line.clear();
        line.shrink_to_fit();
    }
    for (auto& line : delayLines)
    {
        line.clear();
        line.shrink_to_fit();
    }
    for (auto& v : voices)
        v.reset();
}

namespace
{
// Resizes a line to a length formed in single precision and truncated; every sample becomes 0.
void resizeLine(std::vector<float>& line, float length)
{
    line.assign(static_cast<size_t>(length), 0.0f);
}

int wrapIndex(int index, size_t length)
{
    return (length == 0 || index < 0 || static_cast<size_t>(index) >= length) ? 0 : index;
}
}

void SynthEngine::prepare(float newSampleRate, const WavetableBank* wavetableBank, VectorWidth width)
{
    sampleRate = newSampleRate;
    bank = wavetableBank;
    vectorWidth = width == VectorWidth::wide ? widestVectorWidth() : VectorWidth::narrow;

    for (auto& v : voices)
    {
        v = std::make_unique<Voice>();
        v->sampleRate = sampleRate;
        v->vectorWidth = vectorWidth;
    }

    for (auto& line : delayLines)
        resizeLine(line, sampleRate * 2.1f);
    for (auto& line : reverbLines)
        resizeLine(line, sampleRate * 0.2f + 8.0f);
    resizeLine(chorusLine, sampleRate * 0.05f);

    // Shorter lines after a lower rate: keep every write index inside its line.
    delayWrite = wrapIndex(delayWrite, delayLines[0].size());
    chorusWrite = wrapIndex(chorusWrite, chorusLine.size());
    for (int i = 0; i < 8; ++i)
        reverbWrite[i] = wrapIndex(reverbWrite[i], reverbLines[i].size());
}

void SynthEngine::renderBlock(const Patch& patch, float bpm, double beat, float* left, float* right, int count)
{
    if (count <= 0)
        return;

    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);

    // Each sounding voice in pieces: each voice up to its filter, the filters of all voices side by
    // side, then the amplifiers in voice order.
    if (bank != nullptr)
        for (int offset = 0; offset < count; offset += VoiceChunk::maxLength)
        {
            Voice* sounding[numVoices];
            VoiceChunk chunks[numVoices];
            int n = 0;
            for (auto& v : voices)
                if (v != nullptr && v->envState[0] != envOff)
                {
                    renderVoiceChunk(*v, patch, *bank, bpm, beat, modWheel, offset, count - offset,
                                     { &laneCache[0][0], VoiceChunk::maxLength / modulationTick }, chunks[n]);
                    sounding[n++] = v.get();
                }
            if (n == 0)
                break;
            if (patch.filterOn)
                filterVoiceChunks(sounding, chunks, n, patch, vectorWidth);
            for (int k = 0; k < n; ++k)
                addVoiceChunk(chunks[k], patch, left + offset, right + offset);
        }

    effectsStretch(*this, patch, bpm, left, right, count);
}
