/*
 * Static accessors hand a test references to an engine's members, so it can read a value or
 * overwrite it in place before its next call into the engine.
 */
#pragma once

#include "SynthEngine.h"

// An engine's voices, effect chain and note bookkeeping, for tests that read or seed them.
struct SynthEngineProbe
{
    // Returning auto& makes each accessor yield the member itself rather than a copy; the template
    // takes any engine type with members of these names.
    template <typename Engine>
    static auto& voices(Engine& engine) { return engine.voices; }
    template <typename Engine>
    static Voice& voice(Engine& engine, int k) { return *engine.voices[k]; }
    template <typename Engine>
    static auto& voiceAge(Engine& engine, int k) { return engine.voiceAge[k]; }
    template <typename Engine>
    static auto& noteCounter(Engine& engine) { return engine.noteCounter; }
    template <typename Engine>
    static auto& lastNoteFrequency(Engine& engine) { return engine.lastNoteFrequency; }
    template <typename Engine>
    static auto& modWheel(Engine& engine) { return engine.modWheel; }
    template <typename Engine>
    static auto& bank(Engine& engine) { return engine.bank; }
    template <typename Engine>
    static auto& vectorWidth(Engine& engine) { return engine.vectorWidth; }
    template <typename Engine>
    static auto& effects(Engine& engine) { return engine.effects; }

    // Returns the engine's own chooseVoice result for the given mono flag.
    static int chooseVoice(const SynthEngine& engine, bool mono) { return engine.chooseVoice(mono); }
};
