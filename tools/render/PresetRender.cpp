/*
 * Builds a VelmoranProcessor inside its own JUCE GUI initialiser and loads a factory sound. It
 * then applies that sound's Patch again, with the caller's changes, as a single edit. The
 * processor is driven in 256-sample blocks, each carrying the note-on and note-off MIDI events
 * that fall inside it at their sample offsets, and every block is copied into the output. The
 * render lasts until the latest note end plus the tail.
 */
#include "PresetRender.h"

#include "ParameterIds.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "VelmoranProcessor.h"

#include <algorithm>

offline::StereoAudio renderPresetThroughProcessor(int index, const std::function<void(Patch&)>& adjust,
                                                  std::optional<float> bpm,
                                                  const std::vector<offline::NoteEvent>& notes, float sampleRate,
                                                  double tailSeconds)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelmoranProcessor processor;
    processor.loadPreset(index);
    // The sound's own values again, with the adjusted fields changed: one edit on top of the sound.
    Patch patch = patchForPreset(presetBank().at(static_cast<size_t>(index)));
    adjust(patch);
    processor.applyEdit(parameterValuesOf(patch));
    if (bpm)
        processor.setParameterValue(paramId::bpm, *bpm);
    constexpr int blockSize = 256;
    // The bus layout of no inputs and two outputs is set before prepareToPlay so the processor
    // prepares for stereo output.
    processor.setPlayConfigDetails(0, 2, sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);

    double end = 0.0;
    for (const auto& n : notes)
        end = std::max(end, n.startSeconds + n.lengthSeconds);
    // A note ending at 1.5 s with a 1.5 s tail at 48000 Hz gives 144000 samples, which is 562 full
    // blocks and a last block of 128 samples.
    const auto total = static_cast<int>((end + tailSeconds) * sampleRate);

    offline::StereoAudio out;
    out.sampleRate = sampleRate;
    out.left.assign(static_cast<size_t>(total), 0.0f);
    out.right.assign(static_cast<size_t>(total), 0.0f);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min(blockSize, total - start);
        midi.clear();
        for (const auto& note : notes)
        {
            const auto on = static_cast<int>(note.startSeconds * sampleRate);
            const auto off = static_cast<int>((note.startSeconds + note.lengthSeconds) * sampleRate);
            // Each event goes into the block that contains its sample, at an offset counted from
            // that block's start.
            if (on >= start && on < start + n)
                midi.addEvent(juce::MidiMessage::noteOn(1, note.note, static_cast<juce::uint8>(note.velocity)), on - start);
            if (off >= start && off < start + n)
                midi.addEvent(juce::MidiMessage::noteOff(1, note.note), off - start);
        }
        // The last block shrinks to the remaining sample count without reallocating, so the
        // processor is never asked for samples past the end.
        buffer.setSize(2, n, false, false, true);
        processor.processBlock(buffer, midi);
        std::copy(buffer.getReadPointer(0), buffer.getReadPointer(0) + n, out.left.begin() + start);
        std::copy(buffer.getReadPointer(1), buffer.getReadPointer(1) + n, out.right.begin() + start);
    }
    return out;
}
