// Measures every factory sound through the engine and writes the bank's tuning table:
// a darkening step per entry (the brightest sounds of a category get the darker steps) and a
// gain per entry (so the bank plays at an even loudness), fitted exactly to the bank's rules.
// Also writes what random sounds need to be tuned the same way: the target loudness, the bank's
// measured loudness spread and, per category, the brightness from which the bank's sounds take
// each darkening step.
//
// Usage: velmoran_bank_tuning [table.inc [random-sound-tuning.inc]]   (default: print to stdout)
#include "PatchGenerator.h"
#include "PresetBank.h"
#include "PresetPatch.h"
#include "SoundMeasure.h"
#include "WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
constexpr int numCategories = choiceCount<SoundCategory>;
constexpr int perCategory = 125;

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
void assignSteps(int category, const std::vector<SoundMeasurement>& bright, std::vector<int>& steps)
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
void assignGains(int category, const std::vector<SoundMeasurement>& loud, double target, std::vector<float>& gains)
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

// Per category, the brightness from which its free entries take darkening steps 1, 2 and 3:
// the middle between the dullest entry of that step or a darker one and the brightest entry of a
// lighter step. A step no entry takes starts at infinity.
std::string randomTuningText(double target, double spread, const std::vector<SoundMeasurement>& raw,
                             const std::vector<int>& steps)
{
    std::ostringstream out;
    out.precision(9);
    out << "// Tuning of random sounds, so they play like the factory bank: the loudness the bank is\n"
           "// tuned to (dB, by measureSound) and the 10-90 % spread of its sounds' measured loudness,\n"
           "// and per category the brightness from which its sounds take darkening steps 1, 2 and 3.\n"
           "// Generated table: regenerate it with the bank's table rather than editing it by hand.\n\n"
        << "constexpr double bankLoudnessDb = " << target << ";\n"
        << "constexpr double bankLoudnessSpreadDb = " << spread << ";\n\n"
        << "constexpr double darkeningFrom[8][3] = {\n";
    for (int c = 0; c < numCategories; ++c)
    {
        out << "    {";
        for (int step = 1; step <= 3; ++step)
        {
            double dullestDarker = std::numeric_limits<double>::infinity();
            double brightestLighter = -std::numeric_limits<double>::infinity();
            for (int i = c * perCategory; i < (c + 1) * perCategory; ++i)
            {
                if (fixedEntries.count(i) != 0)
                    continue;
                if (steps[i] >= step)
                    dullestDarker = std::min(dullestDarker, raw[i].brightness);
                else
                    brightestLighter = std::max(brightestLighter, raw[i].brightness);
            }
            out << (step > 1 ? ", " : " ");
            if (std::isinf(dullestDarker))
                out << "never";
            else
                out << 0.5 * (dullestDarker + brightestLighter);
        }
        out << " }, // " << categoryNames[c] << "\n";
    }
    out << "};\n";
    return out.str();
}

bool writeText(const char* path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        std::cerr << "cannot write " << path << "\n";
    return static_cast<bool>(out);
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

    std::vector<SoundMeasurement> raw(total);
    forEachEntryParallel([&](int i) { raw[i] = measureSound(generatePatch(entries[i].category, entries[i].seed), bank); });

    std::vector<int> steps(total, 0);
    for (int c = 0; c < numCategories; ++c)
        assignSteps(c, raw, steps);

    // Loudness with the darkening applied, at gain 1.
    std::vector<SoundMeasurement> darkened(total);
    forEachEntryParallel([&](int i) {
        Patch p = generatePatch(entries[i].category, entries[i].seed);
        applyPresetAdjustments(p, 1.0f, darkeningSteps[steps[i]].warmthAdd, darkeningSteps[steps[i]].cutoffScale);
        darkened[i] = measureSound(p, bank);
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
    // The tuned sounds as loading makes them, measured again: the effects after the level are not
    // linear, so this is the bank's real spread.
    std::vector<double> tuned(total);
    forEachEntryParallel([&](int i) {
        Patch p = generatePatch(entries[i].category, entries[i].seed);
        applyPresetAdjustments(p, gains[i], darkeningSteps[steps[i]].warmthAdd, darkeningSteps[steps[i]].cutoffScale);
        tuned[i] = measureSound(p, bank).loudnessDb;
    });
    const double tunedSpread = interDecileSpread(tuned);

    std::cerr << "target loudness " << target << " dB\n"
              << "loudness range at gain 1: " << spreadDb(before) << " dB (10-90 %: " << interDecileSpread(before)
              << " dB)\n"
              << "loudness range with gains: " << spreadDb(after) << " dB (10-90 %: " << interDecileSpread(after)
              << " dB; measured: " << tunedSpread << " dB)\n";

    const std::string table = tableText(gains, steps);
    const std::string randomTuning = randomTuningText(target, tunedSpread, raw, steps);
    if (argc < 2)
    {
        std::cout << table << "\n" << randomTuning;
        return 0;
    }
    return writeText(argv[1], table) && (argc < 3 || writeText(argv[2], randomTuning)) ? 0 : 1;
}
