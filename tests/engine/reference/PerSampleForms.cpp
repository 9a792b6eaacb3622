/*
 * Wraps the engine's stretch-wise voice, filter and effect calls so each runs for one voice or one
 * sample, which lets tests compare the two forms. The modulation and voice-render forms both pass
 * the thread-local lane caches, so every call on one thread shares them. The oscillator and filter
 * forms write into the voice's state through the probes, run a one-sample call, then restore what
 * they overwrote. That lets a caller step a voice sample by sample without the other oscillator's
 * inputs or the other channel drifting.
 */
#include "PerSampleForms.h"
#include "Filter.h"
#include "FilterStateProbe.h"
#include "SynthEngineProbe.h"
#include "VoiceProbe.h"

#include <algorithm>
#include <cstring>

namespace
{
// A lane cache holds the value of the last call with all of its arguments: voices may share it.
thread_local LaneHitCache laneCaches[3];
}

void updateModulation(Voice& voice, const Patch& patch, float bpm, double beat, float wheel)
{
    // The caches are thread_local, so tests running on separate threads never see each other's
    // lane values.
    voice.updateModulation(patch, bpm, beat, wheel, sourcesRead(patch), laneCaches);
}

void renderVoice(Voice& voice, const Patch& patch, const WavetableBank& bank, float bpm, double beat, float wheel,
                 float* left, float* right, int count, VectorWidth width)
{
    // filterVoiceChunks takes an array of voice pointers; self turns this one voice into a
    // one-element array.
    Voice* self = &voice;
    VoiceChunk chunk;
    // The loop advances by whatever length renderChunk reports and stops once the voice falls
    // silent, leaving the rest of left and right untouched. For example, chunks of 100 and then
    // 156 samples give offsets 0 and then 100 for a count of 256.
    for (int offset = 0; offset < count && voice.isSounding(); offset += chunk.length)
    {
        voice.renderChunk(patch, bank, bpm, beat, wheel, width, offset, count - offset, { laneCaches, 1 }, chunk);
        if (patch.filterOn)
            filterVoiceChunks(&self, &chunk, 1, patch, width);
        // Each chunk is added at its own offset, so several voices rendered into the same buffers
        // sum.
        addVoiceChunk(chunk, patch, left + offset, right + offset);
    }
}

void renderOscillatorSample(Voice& voice, const OscSettings& osc, const WavetableBank& bank, float position,
                            float warpAmount, float pitch, float level, bool isB, float& accLeft, float& accRight,
                            VectorWidth width)
{
    // A stretch of one sample with the other oscillator off; the voice's destination values carry
    // the inputs for that sample only.
    Patch patch;
    (isB ? patch.oscB : patch.oscA) = osc;
    (isB ? patch.oscA : patch.oscB).on = false;
    // The four destination values starting at the oscillator's position slot are overwritten in
    // the order of given below: position, warp amount, pitch, level.
    float* inputs = VoiceProbe::destValue(voice) + (isB ? modDest::bPosition : modDest::aPosition);
    float held[4];
    // Saving them first lets the voice's own modulated values come back after this one sample.
    std::copy(inputs, inputs + 4, held);
    const float given[4] = { position, warpAmount, pitch, level };
    std::copy(given, given + 4, inputs);
    VoiceProbe::renderOscillators(voice, patch, bank, width, &VoiceProbe::frequency(voice), &accLeft, &accRight, 1);
    // Restoring makes the override last for a single sample only.
    std::copy(held, held + 4, inputs);
}

float filterSample(Voice& voice, const Patch& patch, std::optional<FilterType> type, float x, int channel,
                   VectorWidth width)
{
    // A chunk of one sample through the filters side by side, with the other channel's state put back.
    const int other = 1 - channel;
    // The filter runs both channels side by side. The silence fed to the other channel would still
    // advance its stages, diode DC, warmth and comb state, so those are saved here and put back
    // afterwards.
    float state[4];
    std::copy(filterStages(voice)[other], filterStages(voice)[other] + 4, state);
    const float dc = diodeDc(voice)[other], warm1 = warmState1(voice)[other], warm2 = warmState2(voice)[other];
    const int write = combWrite(voice)[other];
    // Masking wraps the write counter to a slot index; for example, 2050 & 2047 = 2.
    const int combSlot = write & 2047;  // the one place a step of the line writes
    const float combSample = combLine(voice)[other][combSlot];

    VoiceChunk chunk;
    chunk.length = 1;
    chunk.segments = 1;
    const float* destValue = VoiceProbe::destValue(voice);
    // One segment starting at sample 0 carries the voice's current cutoff, resonance and drive
    // values and its filter coefficient.
    chunk.filter[0] = { 0, destValue[modDest::cutoff], destValue[modDest::resonance], destValue[modDest::drive],
                        VoiceProbe::filterCoef(voice) };
    // The input goes only into the chosen channel; the other gets zero and has its state restored
    // afterwards.
    chunk.left[0] = channel == 0 ? x : 0.0f;
    chunk.right[0] = channel == 1 ? x : 0.0f;
    Voice* self = &voice;
    // This overload takes the optional type; std::nullopt runs the drive and warmth stages alone.
    filterVoiceChunks(&self, &chunk, 1, patch, type, width);

    std::copy(state, state + 4, filterStages(voice)[other]);
    diodeDc(voice)[other] = dc;
    warmState1(voice)[other] = warm1;
    warmState2(voice)[other] = warm2;
    combWrite(voice)[other] = write;
    combLine(voice)[other][combSlot] = combSample;
    return channel == 0 ? chunk.left[0] : chunk.right[0];
}

std::vector<std::optional<FilterType>> filterTypesAndNone()
{
    const auto all = allChoices<FilterType>();
    std::vector<std::optional<FilterType>> types(all.begin(), all.end());
    // The trailing std::nullopt lets a test loop over every type and the filterless path with one
    // list.
    types.push_back(std::nullopt);
    return types;
}

void effectsSample(SynthEngine& engine, const Patch& patch, float bpm, float& left, float& right)
{
    // The effect chain runs at the engine's own vector width, not a width passed in by the caller.
    SynthEngineProbe::effects(engine).process(patch, bpm, &left, &right, 1, SynthEngineProbe::vectorWidth(engine));
}
