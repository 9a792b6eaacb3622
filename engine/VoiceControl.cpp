/*
 * Turns raw MIDI into voice actions: handleMidiMessage decodes a message, noteOn picks a voice
 * with chooseVoice and stamps it with a rising counter, and noteOff releases the note on every
 * voice.
 */
#include "SynthEngine.h"

// The engine's voice control: MIDI, the choice of a voice, note on and off.

int SynthEngine::chooseVoice(bool mono) const
{
    if (mono)
        return 0;

    for (int i = 0; i < numVoices; ++i)
        if (!voices[i]->isSounding())
            return i;

    // With no silent voice left, the voice with the lowest stamp, the earliest started note, is
    // taken.
    int oldest = 0;
    for (int i = 1; i < numVoices; ++i)
        if (voiceAge[i] < voiceAge[oldest])
            oldest = i;
    return oldest;
}

void SynthEngine::noteOn(const Patch& patch, int note, int velocityByte)
{
    const int v = chooseVoice(patch.mono);
    // The previous note's frequency is passed before lastNoteFrequency is set to this note's.
    voices[v]->startNote(patch, note, static_cast<float>(velocityByte) * (1.0f / 127.0f), lastNoteFrequency);
    noteCounter += 1;
    voiceAge[v] = noteCounter;
    lastNoteFrequency = noteToFrequency(note);
}

void SynthEngine::noteOff(int note)
{
    for (auto& v : voices)
        v->releaseNote(note);
}

void SynthEngine::handleMidiMessage(const Patch& patch, const uint8_t* data, int size)
{
    if (size < 1 || voices[0] == nullptr)
        return;

    const int status = data[0] & 0xF0;
    const int d1 = size > 1 ? (data[1] & 0x7F) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;

    // A note-on of velocity 0 falls to the next branch: 0x91 0x3C 0x00 releases note 60.
    if (status == 0x90 && d2 != 0 && size > 2)
        noteOn(patch, d1, d2);
    else if ((status == 0x80 || status == 0x90) && size > 2)
        noteOff(d1);
    else if (status == 0xB0 && d1 == 1 && size > 2)
        setModWheel(static_cast<float>(d2) / 127.0f);
}
