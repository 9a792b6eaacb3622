#include "VoiceControl.h"

int chooseVoice(const SynthEngine& engine, bool mono)
{
    if (mono)
        return 0;

    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (engine.voices[i]->envelopes[0].isOff())
            return i;

    int oldest = 0;
    for (int i = 1; i < SynthEngine::numVoices; ++i)
        if (engine.voices[i]->age < engine.voices[oldest]->age)
            oldest = i;
    return oldest;
}

void noteOn(SynthEngine& engine, const Patch& patch, int note, int velocityByte)
{
    Voice& voice = *engine.voices[chooseVoice(engine, patch.mono)];
    voice.startNote(patch, note, static_cast<float>(velocityByte) * (1.0f / 127.0f), engine.lastNoteFrequency);
    engine.noteCounter += 1;
    voice.age = engine.noteCounter;
    engine.lastNoteFrequency = noteToFrequency(note);
}

void noteOff(SynthEngine& engine, int note)
{
    for (auto& v : engine.voices)
    {
        if (v->note != note || !v->gate)
            continue;
        v->gate = false;
        for (Envelope& e : v->envelopes)
            e.release();
    }
}

void handleMidiMessage(SynthEngine& engine, const Patch& patch, const uint8_t* data, int size)
{
    if (size < 1 || engine.voices[0] == nullptr)
        return;

    const int status = data[0] & 0xF0;
    const int d1 = size > 1 ? (data[1] & 0x7F) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;

    if (status == 0x90 && d2 != 0 && size > 2)
        noteOn(engine, patch, d1, d2);
    else if ((status == 0x80 || status == 0x90) && size > 2)
        noteOff(engine, d1);
    else if (status == 0xB0 && d1 == 1 && size > 2)
        engine.modWheel = static_cast<float>(d2) / 127.0f;
}
