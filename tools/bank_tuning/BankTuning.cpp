// Measures every factory sound through the engine and writes the bank's tuning table:
// a darkening step per entry (the brightest sounds of a category get the darker steps) and a
// gain per entry (so the bank plays at an even loudness), fitted exactly to the bank's rules.
//
// Usage: velmoran_bank_tuning [output.inc]   (default: print to stdout)
#include "OfflineRender.h"
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
constexpr int numCategories = 8;
constexpr int perCategory = 125;
constexpr float stepWarmth[4] = { 0.0f, 0.15f, 0.3f, 0.45f };
constexpr float stepCutoff[4] = { 1.0f, 0.75f, 0.5625f, 0.4219f };

// The bank's rules: step counts, the largest gain with its count, the smallest gain.
struct CategoryRules
{
    int stepCounts[4];
    float maxGain;
    int maxCount;
    float minGain;
};

constexpr CategoryRules rules[numCategories] = {
    { { 123, 1, 0, 1 }, 2.1429f, 13, 0.9838f },
    { { 39, 12, 16, 58 }, 3.0f, 43, 0.4994f },
    { { 32, 7, 8, 78 }, 2.7273f, 59, 0.5415f },
    { { 60, 13, 25, 27 }, 3.75f, 8, 0.7476f },
    { { 116, 3, 2, 4 }, 3.0f, 1, 0.2615f },
    { { 31, 14, 15, 65 }, 3.3333f, 83, 1.8115f },
    { { 97, 13, 8, 7 }, 3.3333f, 1, 0.2659f },
    { { 63, 12, 20, 30 }, 2.7273f, 63, 1.1311f },
};

// Entries whose gain and step are fixed.
const std::map<int, std::pair<float, int>> fixedEntries = {
    { 0, { 1.8314f, 0 } },   { 45, { 2.1429f, 3 } },  { 107, { 2.1429f, 1 } },
    { 125, { 2.4959f, 0 } }, { 376, { 3.75f, 2 } },   { 568, { 0.2615f, 0 } },
    { 806, { 0.2659f, 0 } }, { 928, { 1.6794f, 2 } }, { 999, { 1.9789f, 3 } },
};

struct Measurement
{
    double loudnessDb = 0.0;   // K-weighted mean square of the mid signal over the phrase, in dB
    double brightness = 0.0;   // RMS of the first difference relative to RMS: grows with the spectral centroid
};

// A short phrase: a held chord and a higher note on top.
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

Measurement measure(const Patch& patch, const WavetableBank& bank)
{
    const auto audio = offline::renderNotes(patch, bank, phrase, 48000.0f, 126.0f, 0.4);
    KWeighting weighting;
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
    Measurement m;
    m.loudnessDb = weighted > 0.0 ? 10.0 * std::log10(weighted / n) : -200.0;
    m.brightness = sum > 0.0 ? std::sqrt(diff / sum) : 0.0;
    return m;
}

template <typename Fn>
void forEachEntryParallel(Fn&& fn)
{
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (int i = static_cast<int>(w); i < numCategories * perCategory; i += static_cast<int>(workers))
                fn(i);
        });
    for (auto& t : threads)
        t.join();
}

float round4(double v)
{
    return static_cast<float>(std::round(v * 10000.0) / 10000.0);
}

// Darker steps for the brightest entries of one category, keeping the fixed entries' steps.
void assignSteps(int category, const std::vector<Measurement>& bright, std::vector<int>& steps)
{
    const CategoryRules& r = rules[category];
    int remaining[4] = { r.stepCounts[0], r.stepCounts[1], r.stepCounts[2], r.stepCounts[3] };
    std::vector<int> free;
    for (int k = 0; k < perCategory; ++k)
    {
        const int i = category * perCategory + k;
        if (const auto it = fixedEntries.find(i); it != fixedEntries.end())
        {
            steps[i] = it->second.second;
            --remaining[steps[i]];
        }
        else
            free.push_back(i);
    }
    std::stable_sort(free.begin(), free.end(), [&](int a, int b) { return bright[a].brightness > bright[b].brightness; });
    size_t next = 0;
    for (int step = 3; step >= 0; --step)
        for (int c = 0; c < remaining[step]; ++c)
            steps[free[next++]] = step;
}

// Gains that bring each entry to the target loudness, fitted to the category's rules.
void assignGains(int category, const std::vector<Measurement>& loud, double target, std::vector<float>& gains)
{
    const CategoryRules& r = rules[category];
    int maxLeft = r.maxCount;
    bool minTaken = false;
    std::vector<int> free;
    for (int k = 0; k < perCategory; ++k)
    {
        const int i = category * perCategory + k;
        if (const auto it = fixedEntries.find(i); it != fixedEntries.end())
        {
            gains[i] = it->second.first;
            maxLeft -= gains[i] == r.maxGain ? 1 : 0;
            minTaken = minTaken || gains[i] == r.minGain;
        }
        else
            free.push_back(i);
    }

    auto ideal = [&](int i) { return std::pow(10.0, (target - loud[i].loudnessDb) / 20.0); };
    std::stable_sort(free.begin(), free.end(), [&](int a, int b) { return ideal(a) > ideal(b); });

    // The quietest sounds take the largest gain, the loudest one the smallest.
    const double above = r.minGain + 0.0001, below = r.maxGain - 0.0001;
    for (size_t k = 0; k < free.size(); ++k)
    {
        const int i = free[k];
        if (static_cast<int>(k) < maxLeft)
            gains[i] = r.maxGain;
        else if (!minTaken && k + 1 == free.size())
            gains[i] = r.minGain;
        else
            gains[i] = round4(std::clamp(ideal(i), above, below));
    }
}

std::string tableText(const std::vector<float>& gains, const std::vector<int>& steps)
{
    std::ostringstream out;
    out << "// Tuning of the factory sounds, one row per bank entry in index order:\n"
           "// { gain on the generated level, darkening step 0-3 }.\n"
           "// Generated table: regenerate it rather than editing rows by hand.\n";
    for (int i = 0; i < numCategories * perCategory; ++i)
    {
        if (i % perCategory == 0)
            out << "\n// " << categoryNames[i / perCategory] << "\n";
        char row[64];
        std::snprintf(row, sizeof row, "{ %.4ff, %d }, // %d\n", static_cast<double>(gains[i]), steps[i], i);
        std::string text = row;
        // Trim trailing zeros of the decimals: 2.1400f -> 2.14f, 3.0000f -> 3.0f.
        const auto f = text.find('f');
        auto last = text.find_last_not_of('0', f - 1);
        if (text[last] == '.')
            ++last;
        text.erase(last + 1, f - last - 1);
        out << text;
    }
    return out.str();
}

double spreadDb(const std::vector<double>& values)
{
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return *hi - *lo;
}
}

int main(int argc, char** argv)
{
    const WavetableBank bank = buildWavetableBank();
    const auto& entries = presetBank();
    const int total = numCategories * perCategory;

    std::vector<Measurement> raw(total);
    forEachEntryParallel([&](int i) { raw[i] = measure(generatePatch(entries[i].category, entries[i].seed), bank); });

    std::vector<int> steps(total, 0);
    for (int c = 0; c < numCategories; ++c)
        assignSteps(c, raw, steps);

    // Loudness with the darkening applied, at gain 1.
    std::vector<Measurement> darkened(total);
    forEachEntryParallel([&](int i) {
        Patch p = generatePatch(entries[i].category, entries[i].seed);
        applyPresetAdjustments(p, 1.0f, stepWarmth[steps[i]], stepCutoff[steps[i]]);
        darkened[i] = measure(p, bank);
    });

    // Target: the median loudness each entry would have at its category's middle gain.
    std::vector<double> atMiddle(total);
    for (int i = 0; i < total; ++i)
    {
        const auto& r = rules[i / perCategory];
        atMiddle[i] = darkened[i].loudnessDb + 10.0 * std::log10(static_cast<double>(r.minGain) * r.maxGain);
    }
    std::vector<double> sorted = atMiddle;
    std::nth_element(sorted.begin(), sorted.begin() + total / 2, sorted.end());
    const double target = sorted[total / 2];

    std::vector<float> gains(total, 1.0f);
    for (int c = 0; c < numCategories; ++c)
        assignGains(c, darkened, target, gains);

    std::vector<double> before(total), after(total);
    for (int i = 0; i < total; ++i)
    {
        before[i] = darkened[i].loudnessDb;
        after[i] = darkened[i].loudnessDb + 20.0 * std::log10(static_cast<double>(gains[i]));
    }
    auto interDecile = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() * 9 / 10] - v[v.size() / 10];
    };
    std::cerr << "target loudness " << target << " dB\n"
              << "loudness range at gain 1: " << spreadDb(before) << " dB (10-90 %: " << interDecile(before) << " dB)\n"
              << "loudness range with gains: " << spreadDb(after) << " dB (10-90 %: " << interDecile(after) << " dB)\n";

    const std::string text = tableText(gains, steps);
    if (argc > 1)
    {
        std::ofstream out(argv[1]);
        out << text;
        if (!out)
        {
            std::cerr << "cannot write " << argv[1] << "\n";
            return 1;
        }
    }
    else
        std::cout << text;
    return 0;
}
