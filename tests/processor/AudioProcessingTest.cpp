/*
 * Tests the synth processor's block processing: MIDI events split each block at their sample
 * positions, notes take and steal voices, mono mode restarts voice 0, the mod wheel follows
 * controller 1, and the clock follows the host play head or runs internally. The tests also cover
 * the bank shared by all instances and fixed host answers, and check that processBlock allocates
 * nothing once running. ProcessorFixture prepares one processor at 48 kHz with 512-sample blocks
 * and hands it subSinePatch, and its run helpers render cleared stereo buffers. The probes read
 * voices, envelopes and engine counters so the tests can assert on internal state that the audio
 * alone cannot show.
 */
#include "ProcessorInternals.h"
#include "AllocationCounter.h"
#include "EnvelopeProbe.h"
#include "ProcessorTestSupport.h"
#include "SynthEngineProbe.h"
#include "VoiceProbe.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
// A test that needs another patch calls handOver again on the prepared processor.
struct ProcessorFixture : ::testing::Test
{
    VelmoranProcessor proc;

    void SetUp() override
    {
        proc.prepareToPlay(48000.0, 512);
        handOver(proc, subSinePatch());
    }

    // Each call renders into a new zeroed buffer, so any non-zero sample in the result came from
    // this block.
    juce::AudioBuffer<float> run(juce::MidiBuffer& midi, int n)
    {
        juce::AudioBuffer<float> buffer(2, n);
        buffer.clear();
        proc.processBlock(buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> run(int n)
    {
        juce::MidiBuffer none;
        return run(none, n);
    }

    // Voice indices follow the engine's allocation order, so after fresh note-ons voice(0) holds
    // the first note.
    Voice& voice(int i) { return SynthEngineProbe::voice(internals(proc).engine, i); }
};

// Builds a MIDI buffer that holds one message at the given sample position of the block.
juce::MidiBuffer oneEvent(const juce::MidiMessage& m, int position)
{
    juce::MidiBuffer midi;
    midi.addEvent(m, position);
    return midi;
}
}

// Every instance plays from the one bank of the process, which outlives them all: an instance
// made after the others have gone, as after a host's scan, finds it built.
TEST(ProcessorLifecycle, InstancesShareOneBankThatOutlivesThem)
{
    // A weak_ptr watches the bank without owning it, so the not-expired check after both
    // processors are gone shows that something else still holds the bank.
    std::weak_ptr<const WavetableBank> observed;
    {
        auto first = std::make_unique<VelmoranProcessor>();
        VelmoranProcessor second;
        observed = internals(*first).wavetables;
        ASSERT_NE(internals(*first).wavetables, nullptr);
        EXPECT_EQ(internals(*first).wavetables, internals(second).wavetables);
        // Twelve entries, one for each wavetable name checked in ChoiceListsTest.
        EXPECT_EQ(internals(second).wavetables->size(), 12u);

        first->prepareToPlay(48000.0, 512);
        second.prepareToPlay(44100.0, 512);
        // The two engines are prepared at different sample rates but still point at one bank, and
        // that bank is the processor's own.
        EXPECT_EQ(SynthEngineProbe::bank(internals(*first).engine), SynthEngineProbe::bank(internals(second).engine));
        EXPECT_EQ(SynthEngineProbe::bank(internals(second).engine), internals(second).wavetables.get());

        // Destroying one instance leaves the bank readable through the other.
        first.reset();
        EXPECT_EQ((second.wavetableBank())[0].name, "Analog");
    }
    ASSERT_FALSE(observed.expired());
    VelmoranProcessor later;
    EXPECT_EQ(internals(later).wavetables, observed.lock());
}

TEST(ProcessorAnswers, FixedAnswersAndLayouts)
{
    VelmoranProcessor proc;
    EXPECT_EQ(proc.getName(), "VELMORAN");
    // The tail length is reported as infinite.
    EXPECT_TRUE(std::isinf(proc.getTailLengthSeconds()));
    EXPECT_TRUE(proc.acceptsMidi());
    EXPECT_FALSE(proc.producesMidi());
    EXPECT_EQ(proc.getNumPrograms(), 1);
    EXPECT_EQ(proc.getCurrentProgram(), 0);
    EXPECT_EQ(proc.getProgramName(0), "VELMORAN");
    EXPECT_EQ(proc.getTotalNumInputChannels(), 0);
    EXPECT_EQ(proc.getTotalNumOutputChannels(), 2);

    // A stereo output is accepted with or without a mono input bus; a mono output, or no output
    // bus at all, is rejected.
    juce::AudioProcessor::BusesLayout stereo, mono, stereoWithInput, none;
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    stereoWithInput.outputBuses.add(juce::AudioChannelSet::stereo());
    stereoWithInput.inputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_TRUE(proc.isBusesLayoutSupported(stereo));
    EXPECT_TRUE(proc.isBusesLayoutSupported(stereoWithInput));
    EXPECT_FALSE(proc.isBusesLayoutSupported(mono));
    EXPECT_FALSE(proc.isBusesLayoutSupported(none));
}

TEST_F(ProcessorFixture, EventsSplitTheBlockAtTheirClampedPositions)
{
    struct Case { int position; int expectedStart; };
    // A negative position clamps to the first sample, and 511 is the last sample of a 512-sample
    // block.
    const Case cases[] = { { 0, 0 }, { 17, 17 }, { 511, 511 }, { -5, 0 } };
    for (const auto& c : cases)
    {
        // Each case gets a fresh processor, so a note from an earlier case cannot make the buffer
        // non-zero.
        VelmoranProcessor fresh;
        fresh.prepareToPlay(48000.0, 512);
        handOver(fresh, subSinePatch());
        auto midi = oneEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), c.position);
        juce::AudioBuffer<float> buffer(2, 512);
        fresh.processBlock(buffer, midi);
        EXPECT_EQ(firstNonZero(buffer), c.expectedStart) << c.position;
    }
}

TEST_F(ProcessorFixture, EventAtOrBeyondTheEndIsHandledAfterRendering)
{
    // Both positions are at or past the end of a 512-sample block: the block stays silent, voice 0
    // is already in attack with its sample counter still 0, and the next block sounds from its
    // first sample.
    for (int position : { 512, 900 })
    {
        VelmoranProcessor fresh;
        fresh.prepareToPlay(48000.0, 512);
        handOver(fresh, subSinePatch());
        auto midi = oneEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), position);
        juce::AudioBuffer<float> buffer(2, 512);
        fresh.processBlock(buffer, midi);
        EXPECT_EQ(firstNonZero(buffer), -1);
        const Voice& first = SynthEngineProbe::voice(internals(fresh).engine, 0);
        EXPECT_EQ(envelopeOf(first, 0).state(), envAttack);
        EXPECT_EQ(VoiceProbe::sampleCounter(first), 0);

        juce::MidiBuffer none;
        fresh.processBlock(buffer, none);
        EXPECT_EQ(firstNonZero(buffer), 0);
    }
}

TEST_F(ProcessorFixture, TwoEventsAtOnePositionHaveNoPieceBetween)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 100);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 100);
    run(midi, 256);
    // Both notes start at sample 100 of a 256-sample block, so each voice counts 256 − 100 = 156
    // samples; a piece rendered between the two events would make voice 0's count differ.
    EXPECT_EQ(VoiceProbe::sampleCounter(voice(0)), 156);
    EXPECT_EQ(VoiceProbe::sampleCounter(voice(1)), 156);
}

TEST_F(ProcessorFixture, EmptyBlockStillHandlesEventsHandOverAndClock)
{
    Patch p = subSinePatch();
    p.level = 0.5f;
    handOver(proc, p);
    proc.setClockRunning(true);
    run(64);
    // The first half runs the clock for 64 samples with a patch at level 0.5, which gives a
    // non-zero position to compare against.
    const double ppq = internals(proc).internalPpq;
    EXPECT_GT(ppq, 0.0);

    handOver(proc, subSinePatch());
    auto midi = oneEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    // A zero-sample block still starts the note and takes the new patch (level back to 0.7), while
    // the clock stays put because no samples pass.
    run(midi, 0);
    EXPECT_EQ(envelopeOf(voice(0), 0).state(), envAttack);
    EXPECT_EQ(internals(proc).audioPatch.level, 0.7f);
    EXPECT_EQ(internals(proc).internalPpq, ppq);
}

TEST_F(ProcessorFixture, NoteMessagesOnAnyChannel)
{
    for (int channel : { 1, 10, 16 })
    {
        // Channels 1, 10 and 16 give notes 41, 50 and 56, which go to voices 0, 1 and 2 in order.
        auto on = oneEvent(juce::MidiMessage::noteOn(channel, 40 + channel, (juce::uint8) 64), 0);
        run(on, 16);
    }
    EXPECT_EQ(VoiceProbe::note(voice(0)), 41);
    EXPECT_EQ(VoiceProbe::note(voice(1)), 50);
    EXPECT_EQ(VoiceProbe::note(voice(2)), 56);
    EXPECT_FLOAT_EQ(VoiceProbe::velocity(voice(2)), 64.0f / 127.0f);

    // Velocity 0 on a note-on releases like a note off.
    auto zero = oneEvent(juce::MidiMessage::noteOn(3, 50, (juce::uint8) 0), 0);
    // The release comes on channel 3 but finds note 50, which was played on channel 10, so the
    // channel plays no part in matching notes.
    run(zero, 16);
    EXPECT_FALSE(VoiceProbe::gate(voice(1)));
    EXPECT_EQ(envelopeOf(voice(1), 0).state(), envRelease);
    EXPECT_TRUE(VoiceProbe::gate(voice(0)));

    // A plain note-off on channel 7 releases note 56, which was played on channel 16.
    auto off = oneEvent(juce::MidiMessage::noteOff(7, 56), 0);
    run(off, 16);
    EXPECT_FALSE(VoiceProbe::gate(voice(2)));
}

TEST_F(ProcessorFixture, ModWheelFollowsControllerOneOnlyAndOtherMessagesAreIgnored)
{
    // Controller 1 at 127 on channel 5 gives a wheel of 1.0.
    auto wheel = oneEvent(juce::MidiMessage::controllerEvent(5, 1, 127), 0);
    run(wheel, 16);
    EXPECT_FLOAT_EQ(SynthEngineProbe::modWheel(internals(proc).engine), 1.0f);

    juce::MidiBuffer others;
    others.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 0);
    others.addEvent(juce::MidiMessage::controllerEvent(1, 7, 0), 0);
    others.addEvent(juce::MidiMessage::pitchWheel(1, 0), 1);
    others.addEvent(juce::MidiMessage::aftertouchChange(1, 60, 100), 2);
    others.addEvent(juce::MidiMessage::channelPressureChange(1, 100), 3);
    others.addEvent(juce::MidiMessage::programChange(1, 5), 4);
    others.addEvent(juce::MidiMessage::allNotesOff(1), 5);
    const juce::uint8 sysex[] = { 0x01, 0x02 };
    others.addEvent(juce::MidiMessage::createSysExMessage(sysex, 2), 6);
    // Sustain, volume, pitch wheel, aftertouch, channel pressure, program change, all-notes-off
    // and sysex must leave the wheel at 1.0 and start no voice.
    run(others, 32);
    EXPECT_FLOAT_EQ(SynthEngineProbe::modWheel(internals(proc).engine), 1.0f);
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        EXPECT_EQ(envelopeOf(voice(i), 0).state(), envOff);
}

// Also after more note-ons than a 32-bit counter holds: the oldest voice is still the one taken.
TEST_F(ProcessorFixture, VoiceChoiceFirstFreeThenOldest)
{
    // The starting counts lie just below 2^31 and 2^32, so the nine note-ons carry the counter
    // across those limits; a narrower counter would wrap, and the oldest voice would no longer be
    // the one taken.
    for (const std::uint64_t start : { std::uint64_t { 0 }, std::uint64_t { 0x7ffffffc }, std::uint64_t { 0xfffffffc } })
    {
        SCOPED_TRACE(start);
        // Each pass prepares the processor again, and the checks below expect voices 0 to 7 to
        // take notes 60 to 67 anew.
        proc.prepareToPlay(48000.0, 512);
        SynthEngineProbe::noteCounter(internals(proc).engine) = start;
        for (int n = 0; n < 8; ++n)
        {
            auto on = oneEvent(juce::MidiMessage::noteOn(1, 60 + n, (juce::uint8) 100), 0);
            run(on, 8);
        }
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(VoiceProbe::note(voice(n)), 60 + n);

        // Release voice 3: it still sounds, so the next note steals the oldest (voice 0).
        auto off = oneEvent(juce::MidiMessage::noteOff(1, 63), 0);
        run(off, 8);
        auto next = oneEvent(juce::MidiMessage::noteOn(1, 80, (juce::uint8) 100), 0);
        run(next, 8);
        EXPECT_EQ(VoiceProbe::note(voice(0)), 80);
        // The ninth note-on stamps voice 0 with the counter at start + 9, after the eight notes
        // and the note-off.
        EXPECT_EQ(SynthEngineProbe::voiceAge(internals(proc).engine, 0), start + 9);
    }

    // A silent voice is taken before any stealing.
    EnvelopeProbe::seedState(envelopeOf(voice(5), 0), envOff);
    // With the flag false, voice 5, whose envelope is off, is chosen; with it true, voice 0 is
    // chosen.
    EXPECT_EQ(SynthEngineProbe::chooseVoice(internals(proc).engine, false), 5);
    EXPECT_EQ(SynthEngineProbe::chooseVoice(internals(proc).engine, true), 0);
}

TEST_F(ProcessorFixture, SameNoteTwiceTakesTwoVoicesAndOneOffReleasesBoth)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    // The repeated note 60 takes a second voice rather than retriggering the first, and the single
    // note-off at sample 8 releases both voices.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 4);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 8);
    run(midi, 16);
    EXPECT_FALSE(VoiceProbe::gate(voice(0)));
    EXPECT_FALSE(VoiceProbe::gate(voice(1)));
    EXPECT_EQ(envelopeOf(voice(0), 0).state(), envRelease);
    EXPECT_EQ(envelopeOf(voice(1), 0).state(), envRelease);
}

TEST_F(ProcessorFixture, MonoRestartsVoiceZeroAndOnlyTheLastKeyReleases)
{
    Patch p = subSinePatch();
    p.mono = true;
    handOver(proc, p);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    // In mono, note 64 takes over voice 0, and releasing 60 (no longer the last key) leaves the
    // gate open; voice 1 never starts.
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 4);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 8);
    run(midi, 16);
    EXPECT_EQ(VoiceProbe::note(voice(0)), 64);
    EXPECT_TRUE(VoiceProbe::gate(voice(0)));
    EXPECT_EQ(envelopeOf(voice(1), 0).state(), envOff);

    auto off = oneEvent(juce::MidiMessage::noteOff(1, 64), 0);
    run(off, 16);
    EXPECT_FALSE(VoiceProbe::gate(voice(0)));
    // After the release, the engine keeps the frequency of note 64 as its last note frequency.
    EXPECT_EQ(SynthEngineProbe::lastNoteFrequency(internals(proc).engine), noteToFrequency(64));
}

TEST_F(ProcessorFixture, ClockStates)
{
    FakePlayHead head;
    proc.setPlayHead(&head);
    const int n = 480;

    // Stopped: every block starts at 0.
    run(n);
    EXPECT_FALSE(proc.isHostPlaying());
    EXPECT_EQ(proc.playPosition(), 0.0);
    EXPECT_EQ(internals(proc).internalPpq, 0.0);

    // Internal clock at the host's tempo while the host stands still.
    head.bpm = 120.0;
    proc.setClockRunning(true);
    run(n);
    EXPECT_EQ(proc.playPosition(), 0.0);
    // One 480-sample block at 120 BPM and 48 kHz advances 480 × 2 / 48000 = 0.02 quarter notes,
    // while playPosition still reports the start of the block, which is 0.
    EXPECT_DOUBLE_EQ(internals(proc).internalPpq, n * 120.0 / 60.0 / 48000.0);
    run(n);
    EXPECT_DOUBLE_EQ(proc.playPosition(), n * 120.0 / 60.0 / 48000.0);

    // Host plays: its position, internal clock kept.
    const double kept = internals(proc).internalPpq;
    head.playing = true;
    head.ppq = 16.5;
    run(n);
    EXPECT_TRUE(proc.isHostPlaying());
    EXPECT_EQ(proc.playPosition(), 16.5);
    EXPECT_EQ(internals(proc).internalPpq, kept);

    // Host plays without a position: the internal position is used.
    head.ppq.reset();
    run(n);
    EXPECT_EQ(proc.playPosition(), kept);

    // No tempo from the host: the internal tempo parameter (126 by default).
    head.playing = false;
    head.bpm.reset();
    run(n);
    // With no host tempo the default 126 BPM applies, so a block adds 480 × 2.1 / 48000 = 0.021
    // quarter notes.
    EXPECT_DOUBLE_EQ(internals(proc).internalPpq, kept + n * 126.0 / 60.0 / 48000.0);

    // A host tempo or position that is not a usable number is ignored.
    head.playing = true;
    head.bpm = std::numeric_limits<double>::quiet_NaN();
    head.ppq = std::numeric_limits<double>::infinity();
    const double before = internals(proc).internalPpq;
    run(n);
    // A NaN tempo and an infinite position are both dropped, so the reported position falls back
    // to the internal one.
    EXPECT_EQ(proc.playPosition(), before);
    head.playing = false;
    head.bpm = 0.0;
    run(n);
    // A zero tempo is dropped too, and the default 126 BPM drives the clock.
    EXPECT_DOUBLE_EQ(internals(proc).internalPpq, before + n * 126.0 / 60.0 / 48000.0);
    head.bpm.reset();

    // No position at all: not playing.
    head.hasPosition = false;
    proc.setClockRunning(false);
    // With no position from the play head and the clock stopped, the host counts as not playing
    // and the internal position returns to 0.
    run(n);
    EXPECT_FALSE(proc.isHostPlaying());
    EXPECT_EQ(internals(proc).internalPpq, 0.0);
    proc.setPlayHead(nullptr);
}

TEST_F(ProcessorFixture, ProcessBlockAllocatesNothingAfterTheFirstBlock)
{
    Patch p = subSinePatch();
    // Sixteen routes cycle through the sources and take one destination each, so every route is
    // rendered in the blocks counted below.
    for (int i = 0; i < 16; ++i)
        p.addRoute(choiceAt<ModSource>(i % modSource::count), choiceAt<ModDest>(i), 0.1f);
    handOver(proc, p);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // The event storage is sized before the first block; the events and the repeated hand-over
    // then come before the counting scope, so the scope measures only the blocks that take the
    // patch and play the events.
    midi.ensureSize(1024);
    proc.processBlock(buffer, midi);

    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 10);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 20);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 300);
    handOver(proc, p);

    alloccount::Scope scope;
    for (int i = 0; i < 4; ++i)
        proc.processBlock(buffer, midi);
    EXPECT_EQ(scope.allocations(), 0u);
}
