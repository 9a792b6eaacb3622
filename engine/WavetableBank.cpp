#include "WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

// The tables are synthesised with double-precision inverse FFTs instead of summing
// sines one by one: the result matches the direct sum to within rounding and costs a
// small fraction of the start-up time.

namespace
{
constexpr double twoPi = 6.28318530717958647692;

struct Complex
{
    double re;
    double im;
};

// In-place radix-2 transform with a positive exponent and no scaling:
// out[i] = sum over k of in[k] * e^(2 pi j k i / size).
class InverseFft
{
public:
    explicit InverseFft(int transformSize) : size(transformSize), bitReversed(static_cast<size_t>(size)),
                                             twiddles(static_cast<size_t>(size / 2))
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
        for (int k = 0; k < size / 2; ++k)
        {
            const double angle = twoPi * static_cast<double>(k) / static_cast<double>(size);
            twiddles[static_cast<size_t>(k)] = { std::cos(angle), std::sin(angle) };
        }
    }

    void run(Complex* z) const
    {
        for (int i = 0; i < size; ++i)
        {
            const int r = bitReversed[static_cast<size_t>(i)];
            if (i < r)
                std::swap(z[i], z[r]);
        }
        for (int half = 1; half < size; half *= 2)
        {
            const int stride = size / (2 * half);
            for (int start = 0; start < size; start += 2 * half)
            {
                for (int k = 0; k < half; ++k)
                {
                    const Complex w = twiddles[static_cast<size_t>(k * stride)];
                    Complex& u = z[start + k];
                    Complex& v = z[start + k + half];
                    const double tr = v.re * w.re - v.im * w.im;
                    const double ti = v.re * w.im + v.im * w.re;
                    v.re = u.re - tr;
                    v.im = u.im - ti;
                    u.re += tr;
                    u.im += ti;
                }
            }
        }
    }

private:
    int size;
    std::vector<int> bitReversed;
    std::vector<Complex> twiddles;
};

// Frame synthesis for one table: holds the transform, its buffer and the nine
// distinct levels of the current frame (levels 8 and 9 are the same).
class FrameSynthesiser
{
public:
    static constexpr int size = Wavetable::frameSize;
    static constexpr int distinctLevels = 9;

    FrameSynthesiser() : fft(size), bins(Wavetable::maxHarmonics + 1), spectrum(size),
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
            Complex& bin = bins[static_cast<size_t>(n)];
            if (a == 0.0f)
            {
                bin = { 0.0, 0.0 };
                continue;
            }
            const double half = 0.5 * static_cast<double>(a);
            const double p = phase[static_cast<size_t>(n)];
            bin = { half * std::sin(p), -half * std::cos(p) };
        }

        for (int level = 0; level < 8; level += 2)
            synthesisePair(level);

        // The fundamental alone: 2 Re(b e^(jw)).
        const Complex b = bins[1];
        double* fundamental = levelData(8);
        for (int i = 0; i < size; ++i)
            fundamental[i] = 2.0 * (b.re * cosineTable[static_cast<size_t>(i)] - b.im * sineTable[static_cast<size_t>(i)]);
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
        std::fill(spectrum.begin(), spectrum.end(), Complex{ 0.0, 0.0 });
        const int harmonicsA = Wavetable::harmonicsAtLevel(level);
        const int harmonicsB = Wavetable::harmonicsAtLevel(level + 1);
        for (int n = 1; n <= harmonicsA; ++n)
        {
            const Complex b = bins[static_cast<size_t>(n)];
            Complex& up = spectrum[static_cast<size_t>(n)];
            Complex& down = spectrum[static_cast<size_t>(size - n)];
            up = b;
            down = { b.re, -b.im };
            if (n <= harmonicsB)
            {
                up.re -= b.im;
                up.im += b.re;
                down.re += b.im;
                down.im += b.re;
            }
        }

        fft.run(spectrum.data());

        double* first = levelData(level);
        double* second = levelData(level + 1);
        for (int i = 0; i < size; ++i)
        {
            first[i] = spectrum[static_cast<size_t>(i)].re;
            second[i] = spectrum[static_cast<size_t>(i)].im;
        }
    }

    InverseFft fft;
    std::vector<Complex> bins;
    std::vector<Complex> spectrum;
    std::vector<double> levels;
    std::vector<double> sineTable;
    std::vector<double> cosineTable;
};

// Fourier sine coefficients (2/N) sum y(x_j) sin(n x_j) over N = 2048 points of one period,
// for harmonics first, first + step, ... up to 256; other columns stay 0.
template <typename Waveform>
SpectrumTable measureSpectrum(Waveform waveform, int firstHarmonic, int harmonicStep)
{
    constexpr int points = 2048;
    const InverseFft fft(points);
    std::vector<Complex> buffer(points);
    SpectrumTable table = makeSpectrumTable();
    for (int f = 0; f < Wavetable::numFrames; ++f)
    {
        for (int j = 0; j < points; ++j)
        {
            const double x = static_cast<double>(j) * twoPi * (1.0 / 2048.0);
            buffer[static_cast<size_t>(j)] = { waveform(f, x), 0.0 };
        }
        fft.run(buffer.data());
        for (int n = firstHarmonic; n <= Wavetable::maxHarmonics; n += harmonicStep)
            table[static_cast<size_t>(f)][static_cast<size_t>(n)] =
                static_cast<float>((1.0 / 1024.0) * buffer[static_cast<size_t>(n)].im);
    }
    return table;
}
} // namespace

Wavetable renderWavetable(std::string name, HarmonicRecipe recipe)
{
    Wavetable table;
    table.name = std::move(name);
    table.data.assign(Wavetable::totalSize, 0.0f);

    std::vector<float> amplitude(Wavetable::maxHarmonics + 1, 0.0f);
    std::vector<float> phase(Wavetable::maxHarmonics + 1, 0.0f);
    FrameSynthesiser synthesiser;

    for (int f = 0; f < Wavetable::numFrames; ++f)
    {
        const float morph = Wavetable::frameMorph(f);
        for (int n = 1; n <= Wavetable::maxHarmonics; ++n)
            recipe(morph, n, amplitude[static_cast<size_t>(n)], phase[static_cast<size_t>(n)]);
        synthesiser.synthesise(amplitude, phase);
        synthesiser.store(table, f);
    }
    return table;
}

SpectrumTable measureViktSpectrum()
{
    return measureSpectrum(
        [](int f, double x) {
            const float depth = 1.0f + 6.0f * static_cast<float>(f) / 31.0f;
            return std::sin(static_cast<double>(depth) * std::sin(x));
        },
        1, 2);
}

SpectrumTable measureBitSpectrum()
{
    return measureSpectrum(
        [](int f, double x) {
            const double steps = static_cast<double>(32 - f);
            return std::round(steps * std::sin(x)) / steps;
        },
        1, 1);
}

WavetableBank buildWavetableBank()
{
    WavetableBank bank;
    bank.reserve(12);
    bank.push_back(renderWavetable("Analog", analogRecipe));
    bank.push_back(renderWavetable("Vokal", vokalRecipe));
    bank.push_back(renderWavetable("FM", fmRecipe));
    bank.push_back(renderWavetable("Metall", metallRecipe));
    bank.push_back(renderWavetable("Korpask", korpaskRecipe));
    bank.push_back(renderWavetable("Additiv", additivRecipe));
    bank.push_back(renderWavetable("Sync", syncRecipe));
    bank.push_back(renderWavetable("Vikt", spectrumLookupRecipe(measureViktSpectrum())));
    bank.push_back(renderWavetable("Orgel", orgelRecipe));
    bank.push_back(renderWavetable("Glas", glasRecipe));
    bank.push_back(renderWavetable("K\xc3\xb6r", korRecipe));
    bank.push_back(renderWavetable("Bit", spectrumLookupRecipe(measureBitSpectrum())));
    return bank;
}

std::shared_ptr<const WavetableBank> sharedWavetableBank()
{
    static std::mutex mutex;
    static std::weak_ptr<const WavetableBank> current;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const WavetableBank> bank = current.lock();
    if (bank == nullptr)
    {
        // Separate from the control block, so the tables go with the last handle.
        bank.reset(new WavetableBank(buildWavetableBank()));
        current = bank;
    }
    return bank;
}
