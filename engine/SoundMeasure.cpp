/*
 * Scores a patch by rendering a fixed phrase at 48 kHz and reducing its mid signal to a K-weighted
 * loudness in dB and a brightness ratio. loudnessOfSounds runs that measure over many patches on
 * worker threads, and interDecileSpread summarizes how widely the results spread.
 */
#include "SoundMeasure.h"

#include "NoteRender.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
const std::vector<offline::NoteEvent> phrase = {
    { 48, 100, 0.0, 0.9 }, { 55, 100, 0.0, 0.9 }, { 60, 100, 0.0, 0.9 }, { 67, 110, 1.0, 0.5 },
};

// One direct-form biquad.
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting of broadcast loudness meters at 48 kHz: a high shelf, then a high-pass,
// so deep bass counts less and presence more, as the ear hears them.
struct KWeighting
{
    Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

    double process(double x) { return highPass.process(shelf.process(x)); }
};
} // namespace

SoundMeasurement measureSound(const Patch& patch, const WavetableBank& bank)
{
    const auto audio = offline::renderNotes(patch, bank, phrase, 48000.0f, 126.0f, 0.4);
    KWeighting weighting;
    // previous starts at 0, so the first difference is the first sample itself.
    double sum = 0.0, weighted = 0.0, diff = 0.0, previous = 0.0;
    for (size_t i = 0; i < audio.left.size(); ++i)
    {
        const double mid = 0.5 * (static_cast<double>(audio.left[i]) + audio.right[i]);
        const double k = weighting.process(mid);
        sum += mid * mid;
        weighted += k * k;
        diff += (mid - previous) * (mid - previous);
        previous = mid;
    }
    const double n = static_cast<double>(audio.left.size());
    SoundMeasurement m;
    // Mean square to dB: a mean square of 0.01 gives -20 dB. Silence, or an empty render, gives
    // -200 instead of a log of zero.
    m.loudnessDb = weighted > 0.0 ? 10.0 * std::log10(weighted / n) : -200.0;
    // The sample count cancels, so this is RMS of the difference over RMS: a constant signal gives
    // near 0, one alternating between +a and -a near 2.
    m.brightness = sum > 0.0 ? std::sqrt(diff / sum) : 0.0;
    return m;
}

std::vector<double> loudnessOfSounds(int count, const std::function<Patch(int)>& soundAt, const WavetableBank& bank,
                                     unsigned threads)
{
    std::vector<double> loudness(static_cast<size_t>(std::max(count, 0)));
    std::atomic<int> next { 0 };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, threads); ++w)
        workers.emplace_back([&] {
            // Each worker claims the next index atomically, so every index is measured once and
            // each slot has one writer; soundAt must bear calls from several threads at once.
            for (int i = next++; i < count; i = next++)
                loudness[static_cast<size_t>(i)] = measureSound(soundAt(i), bank).loudnessDb;
        });
    for (auto& worker : workers)
        worker.join();
    return loudness;
}

double interDecileSpread(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // With 10 values this is element 9 minus element 1; with one value it is 0.
    return values[values.size() * 9 / 10] - values[values.size() / 10];
}
