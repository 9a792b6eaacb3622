/*
 * Renders a list of timed notes offline through a new SynthEngine into two float buffers. The
 * notes become on and off events in sample order. The loop then applies every event that is due
 * and renders a block that ends at the next event or after 256 samples, so each note starts on its
 * exact sample.
 */
#include "NoteRender.h"

#include "Denormals.h"
#include "SynthEngine.h"

#include <algorithm>
#include <memory>

namespace offline
{
namespace
{
// One note change at a sample index counted from the start; an off event carries velocity 0.
struct Event
{
    size_t sample;
    bool on;
    int note;
    int velocity;
};
}

StereoAudio renderNotes(const Patch& patch, const WavetableBank& bank, const std::vector<NoteEvent>& notes,
                        float sampleRate, float bpm, double tailSeconds)
{
    std::vector<Event> events;
    double end = 0.0;
    for (const auto& n : notes)
    {
        events.push_back({ static_cast<size_t>(n.startSeconds * sampleRate), true, n.note, n.velocity });
        events.push_back({ static_cast<size_t>((n.startSeconds + n.lengthSeconds) * sampleRate), false, n.note, 0 });
        end = std::max(end, n.startSeconds + n.lengthSeconds);
    }
    // The stable sort keeps events on the same sample in their push order, so a zero-length note
    // still turns on before it turns off.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.sample < b.sample; });

    StereoAudio out;
    out.sampleRate = sampleRate;
    const size_t total = static_cast<size_t>((end + tailSeconds) * sampleRate);
    out.left.assign(total, 0.0f);
    out.right.assign(total, 0.0f);

    ScopedFlushDenormals flushDenormals;  // as the plug-in renders
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare(sampleRate, &bank);

    size_t done = 0;
    size_t next = 0;
    constexpr size_t blockSize = 256;
    while (done < total)
    {
        while (next < events.size() && events[next].sample <= done)
        {
            const auto& e = events[next++];
            if (e.on)
                engine->noteOn(patch, e.note, e.velocity);
            else
                engine->noteOff(e.note);
        }
        size_t stop = std::min(total, done + blockSize);
        // Cuts the block at the next event; the max keeps each block at least one sample long.
        if (next < events.size())
            stop = std::min(stop, std::max(events[next].sample, done + 1));
        // Beats since the start at the block's first sample: at 48000 Hz and 120 bpm, sample 24000
        // gives 1.0.
        const double beat = static_cast<double>(done) * bpm / 60.0 / sampleRate;
        engine->renderBlock(patch, bpm, beat, out.left.data() + done, out.right.data() + done,
                            static_cast<int>(stop - done));
        done = stop;
    }
    return out;
}
}
