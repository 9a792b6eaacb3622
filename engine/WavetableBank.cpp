#include "WavetableBank.h"
#include "Choices.h"
#include "VectorWidth.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The tables are synthesised with double-precision inverse FFTs instead of summing
// sines one by one: the result matches the direct sum to within rounding and costs a
// small fraction of the start-up time.

namespace
{
constexpr double twoPi = 6.28318530717958647692;

// The butterflies of every stage. The first two stages (twiddles 1 and j) run as one pass over
// groups of four; the others over contiguous halves, so they compile to vector code.
// twiddle[half + k] = e^(2 pi j k / (2 half)).
inline __attribute__((always_inline)) void runStages(double* re, double* im, const double* twiddleRe,
                                                     const double* twiddleIm, int size)
{
    for (int s = 0; s < size; s += 4)
    {
        const double r0 = re[s] + re[s + 1], i0 = im[s] + im[s + 1];
        const double r1 = re[s] - re[s + 1], i1 = im[s] - im[s + 1];
        const double r2 = re[s + 2] + re[s + 3], i2 = im[s + 2] + im[s + 3];
        const double r3 = re[s + 2] - re[s + 3], i3 = im[s + 2] - im[s + 3];
        re[s] = r0 + r2;
        im[s] = i0 + i2;
        re[s + 2] = r0 - r2;
        im[s + 2] = i0 - i2;
        re[s + 1] = r1 - i3;  // j (r3 + j i3) = -i3 + j r3
        im[s + 1] = i1 + r3;
        re[s + 3] = r1 + i3;
        im[s + 3] = i1 - r3;
    }
    for (int half = 4; half < size; half *= 2)
    {
        const double* wr = twiddleRe + half;
        const double* wi = twiddleIm + half;
        for (int start = 0; start < size; start += 2 * half)
        {
            double* ur = re + start;
            double* ui = im + start;
            double* vr = re + start + half;
            double* vi = im + start + half;
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#else
#pragma GCC ivdep
#endif
            for (int k = 0; k < half; ++k)
            {
                const double tr = vr[k] * wr[k] - vi[k] * wi[k];
                const double ti = vr[k] * wi[k] + vi[k] * wr[k];
                vr[k] = ur[k] - tr;
                vi[k] = ui[k] - ti;
                ur[k] += tr;
                ui[k] += ti;
            }
        }
    }
}

void runStagesPortable(double* re, double* im, const double* twiddleRe, const double* twiddleIm, int size)
{
    runStages(re, im, twiddleRe, twiddleIm, size);
}

__attribute__((target("avx2"))) void runStagesWide(double* re, double* im, const double* twiddleRe,
                                                   const double* twiddleIm, int size)
{
    runStages(re, im, twiddleRe, twiddleIm, size);
}

// In-place radix-2 transform with a positive exponent and no scaling, on separate real and
// imaginary parts: out[i] = sum over k of in[k] * e^(2 pi j k i / size). Input k goes in at
// position slot(k) (bit-reversed order); the output comes out in natural order.
class InverseFft
{
public:
    InverseFft(int transformSize, VectorWidth width)
        : size(transformSize), wide(width != VectorWidth::narrow), bitReversed(static_cast<size_t>(size)),
          twiddleRe(static_cast<size_t>(size)), twiddleIm(static_cast<size_t>(size))
    {
        int bits = 0;
        while ((1 << bits) < size)
            ++bits;
        for (int i = 0; i < size; ++i)
        {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            bitReversed[static_cast<size_t>(i)] = r;
        }
        // Stage by stage, e^(2 pi j k / (2 half)) for k < half at offset half.
        for (int half = 4; half < size; half *= 2)
            for (int k = 0; k < half; ++k)
            {
                const double angle = twoPi * static_cast<double>(k) / static_cast<double>(2 * half);
                twiddleRe[static_cast<size_t>(half + k)] = std::cos(angle);
                twiddleIm[static_cast<size_t>(half + k)] = std::sin(angle);
            }
    }

    int slot(int k) const { return bitReversed[static_cast<size_t>(k)]; }

    void run(double* re, double* im) const
    {
        (wide ? runStagesWide : runStagesPortable)(re, im, twiddleRe.data(), twiddleIm.data(), size);
    }

private:
    int size;
    bool wide;
    std::vector<int> bitReversed;
    std::vector<double> twiddleRe;
    std::vector<double> twiddleIm;
};

// Frame synthesis for one table: holds the transform, its buffers and the nine
// distinct levels of the current frame (levels 8 and 9 are the same).
class FrameSynthesiser
{
public:
    static constexpr int size = Wavetable::frameSize;
    static constexpr int distinctLevels = 9;

    explicit FrameSynthesiser(VectorWidth width)
        : fft(size, width), binRe(Wavetable::maxHarmonics + 1), binIm(Wavetable::maxHarmonics + 1), re(size), im(size),
          levels(static_cast<size_t>(distinctLevels * size)), sineTable(size), cosineTable(size)
    {
        for (int i = 0; i < size; ++i)
        {
            const double w = twoPi * static_cast<double>(i) / static_cast<double>(size);
            sineTable[static_cast<size_t>(i)] = std::sin(w);
            cosineTable[static_cast<size_t>(i)] = std::cos(w);
        }
    }

    // Sums amplitude[n] * sin(n w + phase[n]) over n = 1 .. harmonicsAtLevel(L) for levels 0-8.
    // A sine of amplitude a and phase p at harmonic n is the pair of bins n and size - n
    // holding b = (a/2)(sin p - j cos p) and its conjugate; zero amplitudes leave both empty.
    void synthesise(const std::vector<float>& amplitude, const std::vector<float>& phase)
    {
        for (int n = 1; n <= Wavetable::maxHarmonics; ++n)
        {
            const float a = amplitude[static_cast<size_t>(n)];
            const double half = 0.5 * static_cast<double>(a);
            const double p = phase[static_cast<size_t>(n)];
            binRe[static_cast<size_t>(n)] = a == 0.0f ? 0.0 : half * std::sin(p);
            binIm[static_cast<size_t>(n)] = a == 0.0f ? 0.0 : -half * std::cos(p);
        }

        for (int level = 0; level < 8; level += 2)
            synthesisePair(level);

        // The fundamental alone: 2 Re(b e^(jw)).
        const double bRe = binRe[1];
        const double bIm = binIm[1];
        double* fundamental = levelData(8);
        for (int i = 0; i < size; ++i)
            fundamental[i] = 2.0 * (bRe * cosineTable[static_cast<size_t>(i)] - bIm * sineTable[static_cast<size_t>(i)]);
    }

    // Writes the frame's ten levels into the table, scaled by its level-0 peak (floor 0.000001).
    void store(Wavetable& table, int frameIndex) const
    {
        const double* level0 = levelData(0);
        double peak = 0.000001;
        for (int i = 0; i < size; ++i)
            peak = std::max(peak, std::fabs(level0[i]));

        for (int level = 0; level < Wavetable::numLevels; ++level)
        {
            const double* source = levelData(std::min(level, distinctLevels - 1));
            float* target = table.data.data() + level * Wavetable::levelSize + frameIndex * size;
            for (int i = 0; i < size; ++i)
                target[i] = static_cast<float>(source[i] / peak);
        }
    }

private:
    double* levelData(int level) { return levels.data() + level * size; }
    const double* levelData(int level) const { return levels.data() + level * size; }

    // Two real levels from one transform: the first is the real part, the second the
    // imaginary part (its bins enter multiplied by j).
    void synthesisePair(int level)
    {
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);
        const int harmonicsA = Wavetable::harmonicsAtLevel(level);
        const int harmonicsB = Wavetable::harmonicsAtLevel(level + 1);
        for (int n = 1; n <= harmonicsA; ++n)
        {
            const double bRe = binRe[static_cast<size_t>(n)];
            const double bIm = binIm[static_cast<size_t>(n)];
            const size_t up = static_cast<size_t>(fft.slot(n));
            const size_t down = static_cast<size_t>(fft.slot(size - n));
            re[up] = bRe;
            im[up] = bIm;
            re[down] = bRe;
            im[down] = -bIm;
            if (n <= harmonicsB)
            {
                re[up] -= bIm;
                im[up] += bRe;
                re[down] += bIm;
                im[down] += bRe;
            }
        }

        fft.run(re.data(), im.data());

        std::copy(re.begin(), re.end(), levelData(level));
        std::copy(im.begin(), im.end(), levelData(level + 1));
    }

    InverseFft fft;
    std::vector<double> binRe, binIm;  // bin n of the frame's sines, n = 1 .. 256
    std::vector<double> re, im;
    std::vector<double> levels;
    std::vector<double> sineTable;
    std::vector<double> cosineTable;
};

// Fourier sine coefficients (2/N) sum y(x_j) sin(n x_j) over N = 2048 points of one period,
// for harmonics first, first + step, ... up to 256; other columns stay 0. The waveform is
// given frame f and sin(x_j).
template <typename Waveform>
SpectrumTable measureSpectrum(Waveform waveform, int firstHarmonic, int harmonicStep, VectorWidth width)
{
    constexpr int points = 2048;
    const InverseFft fft(points, width);
    std::vector<double> sine(points), re(points), im(points);
    for (int j = 0; j < points; ++j)
        sine[static_cast<size_t>(j)] = std::sin(static_cast<double>(j) * twoPi * (1.0 / 2048.0));
    SpectrumTable table = makeSpectrumTable();
    for (int f = 0; f < Wavetable::numFrames; ++f)
    {
        for (int j = 0; j < points; ++j)
        {
            const size_t at = static_cast<size_t>(fft.slot(j));
            re[at] = waveform(f, sine[static_cast<size_t>(j)]);
            im[at] = 0.0;
        }
        fft.run(re.data(), im.data());
        for (int n = firstHarmonic; n <= Wavetable::maxHarmonics; n += harmonicStep)
            table[static_cast<size_t>(f)][static_cast<size_t>(n)] =
                static_cast<float>((1.0 / 1024.0) * im[static_cast<size_t>(n)]);
    }
    return table;
}
} // namespace

Wavetable renderWavetable(std::string name, HarmonicRecipe recipe, VectorWidth width)
{
    Wavetable table;
    table.name = std::move(name);
    table.data.assign(Wavetable::totalSize, 0.0f);

    std::vector<float> amplitude(Wavetable::maxHarmonics + 1, 0.0f);
    std::vector<float> phase(Wavetable::maxHarmonics + 1, 0.0f);
    FrameSynthesiser synthesiser(width);

    for (int f = 0; f < Wavetable::numFrames; ++f)
    {
        const float morph = Wavetable::frameMorph(f);
        for (int n = 1; n <= Wavetable::maxHarmonics; ++n)
            recipe(morph, n, amplitude[static_cast<size_t>(n)], phase[static_cast<size_t>(n)]);
        synthesiser.synthesise(amplitude, phase);
        synthesiser.store(table, f);
    }
    table.layOutFramePairs();
    return table;
}

SpectrumTable measureViktSpectrum(VectorWidth width)
{
    return measureSpectrum(
        [](int f, double sineOfX) {
            const float depth = 1.0f + 6.0f * static_cast<float>(f) / 31.0f;
            return std::sin(static_cast<double>(depth) * sineOfX);
        },
        1, 2, width);
}

SpectrumTable measureBitSpectrum(VectorWidth width)
{
    return measureSpectrum(
        [](int f, double sineOfX) {
            const double steps = static_cast<double>(32 - f);
            return std::round(steps * sineOfX) / steps;
        },
        1, 1, width);
}

WavetableBank buildWavetableBank(VectorWidth width)
{
    WavetableBank bank;
    bank.reserve(choiceCount<BankTable>);
    bank.push_back(renderWavetable("Analog", analogRecipe, width));
    bank.push_back(renderWavetable("Vokal", vokalRecipe, width));
    bank.push_back(renderWavetable("FM", fmRecipe, width));
    bank.push_back(renderWavetable("Metall", metallRecipe, width));
    bank.push_back(renderWavetable("Korpask", korpaskRecipe, width));
    bank.push_back(renderWavetable("Additiv", additivRecipe, width));
    bank.push_back(renderWavetable("Sync", syncRecipe, width));
    bank.push_back(renderWavetable("Vikt", spectrumLookupRecipe(measureViktSpectrum(width)), width));
    bank.push_back(renderWavetable("Orgel", orgelRecipe, width));
    bank.push_back(renderWavetable("Glas", glasRecipe, width));
    bank.push_back(renderWavetable("K\xc3\xb6r", korRecipe, width));
    bank.push_back(renderWavetable("Bit", spectrumLookupRecipe(measureBitSpectrum(width)), width));
    return bank;
}

std::shared_ptr<const WavetableBank> sharedWavetableBank()
{
    // Kept from the first call until the program or module unloads: an instance made after
    // another has gone (a host's scan, then the real one) finds it built.
    static const std::shared_ptr<const WavetableBank> bank = std::make_shared<const WavetableBank>(buildWavetableBank());
    return bank;
}
