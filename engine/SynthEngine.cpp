/*
 * Owns eight voices and the effect chain. prepare makes fresh voices and picks the vector width;
 * no voice sounds before it. renderBlock clears the outputs, renders the sounding voices chunk by
 * chunk through their filters into them, then runs the effects over the block.
 */
#include "SynthEngine.h"

#include <algorithm>

SynthEngine::~SynthEngine()
{
    for (auto& v : voices)
        v.reset();
}

void SynthEngine::prepare(float newSampleRate, const WavetableBank* wavetableBank, VectorWidth width)
{
    sampleRate = newSampleRate;
    bank = wavetableBank;
    // A width wider than the processor runs is lowered to the widest it does.
    vectorWidth = std::min(width, widestVectorWidth());

    for (auto& v : voices)
        v = std::make_unique<Voice>(sampleRate);
    voiceAge.fill(0);
    effects.prepare(sampleRate);
}

static_assert(SynthEngine::numVoices <= Voice::maxTogether, "every sounding voice renders in one turn");

void SynthEngine::renderBlock(const Patch& patch, float bpm, double beat, float* left, float* right, int count)
{
    if (count <= 0)
        return;

    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);

    // Each sounding voice in pieces: each voice up to its filter, the filters of all voices side by
    // side, then the amplifiers in voice order. Every kernel runs on the engine's vectors.
    if (bank != nullptr)
        for (int offset = 0; offset < count; offset += VoiceChunk::maxLength)
        {
            Voice* sounding[numVoices];
            int n = 0;
            for (auto& v : voices)
                if (v != nullptr && v->isSounding())
                    sounding[n++] = v.get();
            // Once no voice sounds, the rest of the block stays at the zeros written above.
            if (n == 0)
                break;
            Voice::renderChunks(sounding, chunks, n, patch, *bank, bpm, beat, modWheel, vectorWidth, offset,
                                count - offset, { &laneCache[0][0], VoiceChunk::maxLength / modulationTick });
            if (patch.filterOn)
                filterVoiceChunks(sounding, chunks, n, patch, vectorWidth);
            for (int k = 0; k < n; ++k)
                addVoiceChunk(chunks[k], patch, left + offset, right + offset);
        }

    // Effects run even with no bank or no voice, over the silent block.
    effects.process(patch, bpm, left, right, count, vectorWidth);
}
