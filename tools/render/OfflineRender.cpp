/*
 * Writes rendered stereo audio as a 32-bit float WAV file, maps parameter-table field names onto
 * Patch fields, and measures the level and pitch of one channel. Every name lookup goes through
 * rowOfField, which scans parameterTable for rows that have a field, and patchFieldNames lists
 * those same rows, so setPatchField and patchFieldRange accept exactly the names it returns.
 * fundamentalHz takes a coarse period from the first strong autocorrelation peak, then refinedPeak
 * sharpens it with a parabola over ten periods.
 */
#include "OfflineRender.h"
#include "ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace offline
{
bool writeWavFloat(const std::string& path, const StereoAudio& audio)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;

    const uint32_t frames = static_cast<uint32_t>(audio.left.size());
    // Each frame holds two channels of four-byte floats, so 48000 frames take 384000 data bytes.
    const uint32_t dataBytes = frames * 2u * 4u;
    const uint32_t rate = static_cast<uint32_t>(audio.sampleRate);
    auto put32 = [f](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f); };
    auto put16 = [f](uint16_t v) { std::fputc(v & 0xFF, f); std::fputc(v >> 8, f); };

    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // sample data.
    put32(36u + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16u);
    put16(3);  // IEEE float
    put16(2);
    put32(rate);
    // Byte rate is the sample rate times the block size of 8 bytes, which is two channels of four
    // bytes each.
    put32(rate * 8u);
    put16(8);
    put16(32);
    std::fwrite("data", 1, 4, f);
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float pair[2] = { audio.left[i], audio.right[i] };
        // Samples are interleaved left then right, and `right` must hold at least as many samples
        // as `left`, since the frame count comes from `left`.
        std::fwrite(pair, sizeof(float), 2, f);
    }
    // A failed write only shows up in the stream's error flag, and fclose must succeed as well
    // because buffered bytes are flushed there.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

namespace
{
// The table row behind a field name; nullptr for an unknown name.
const ParameterRow* rowOfField(const std::string& name)
{
    for (const auto& row : parameterTable())
        if (row.field != nullptr && row.fieldName == name)
            return &row;
    return nullptr;
}
}

bool setPatchField(Patch& patch, const std::string& name, float value)
{
    const ParameterRow* row = rowOfField(name);
    if (row == nullptr)
        return false;
    row->fieldOf(patch).set(value);
    return true;
}

std::optional<FieldRange> patchFieldRange(const std::string& name)
{
    const ParameterRow* row = rowOfField(name);
    if (row == nullptr)
        return std::nullopt;
    return row->fieldRange();
}

std::vector<std::string> patchFieldNames()
{
    std::vector<std::string> names;
    for (const auto& row : parameterTable())
        if (row.field != nullptr)
            names.push_back(row.fieldName);
    std::sort(names.begin(), names.end());
    return names;
}

double rmsDb(const std::vector<float>& samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    // An empty or reversed span gives -300 dB, the same floor used for pure silence, so log10
    // never sees zero.
    if (to <= from)
        return -300.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / static_cast<double>(to - from));
    // An RMS of 0.5 gives 20 * log10(0.5), about -6.02 dBFS.
    return rms > 0.0 ? 20.0 * std::log10(rms) : -300.0;
}

namespace
{
double autocorrelation(const std::vector<float>& x, size_t from, size_t to, size_t lag)
{
    double sum = 0.0;
    // The condition keeps x[i + lag] inside the span, so longer lags sum fewer products.
    for (size_t i = from; i + lag < to; ++i)
        sum += static_cast<double>(x[i]) * x[i + lag];
    return sum;
}

// Peak of the autocorrelation near lag, refined by a parabola through three lags.
double refinedPeak(const std::vector<float>& x, size_t from, size_t to, size_t lag, size_t radius)
{
    size_t best = lag;
    double bestValue = -1e300;
    // The start is clamped to lag 1 so that best - 1 stays a valid lag for the parabola. With lag
    // 1090 and radius 8 the search covers lags 1082 to 1098.
    for (size_t l = lag > radius ? lag - radius : 1; l <= lag + radius; ++l)
    {
        const double v = autocorrelation(x, from, to, l);
        if (v > bestValue)
        {
            bestValue = v;
            best = l;
        }
    }
    const double a = autocorrelation(x, from, to, best - 1);
    const double c = autocorrelation(x, from, to, best + 1);
    const double denom = a - 2.0 * bestValue + c;
    // The vertex of a parabola through three neighbouring lags lies 0.5(a - c) / (a - 2b + c) from
    // the middle lag. When the three values are collinear the denominator is zero and the whole
    // lag is kept.
    return static_cast<double>(best) + (denom != 0.0 ? 0.5 * (a - c) / denom : 0.0);
}
}

double fundamentalHz(const std::vector<float>& samples, size_t from, size_t to, float sampleRate)
{
    to = std::min(to, samples.size());
    // At 48000 Hz the search runs from lag 24 (2000 Hz) to lag 1200 (40 Hz), and the span must
    // exceed 4800 samples.
    const size_t minLag = static_cast<size_t>(sampleRate / 2000.0f);
    const size_t maxLag = static_cast<size_t>(sampleRate / 40.0f);
    if (to <= from + 4 * maxLag)
        return 0.0;

    // The first lag whose correlation comes close to the zero-lag energy is one period.
    const double energy = autocorrelation(samples, from, to, 0);
    size_t period = 0;
    double previous = energy;
    for (size_t lag = minLag; lag <= maxLag && period == 0; ++lag)
    {
        const double v = autocorrelation(samples, from, to, lag);
        const double nextValue = autocorrelation(samples, from, to, lag + 1);
        // The loop stops at the first lag that is a local maximum above 60% of the energy, so a
        // later and higher peak at twice the period is not chosen.
        if (v > 0.6 * energy && v >= previous && v >= nextValue)
            period = lag;
        previous = v;
    }
    if (period == 0)
        return 0.0;

    // Refine over ten periods for sub-sample precision.
    const double tenPeriods = refinedPeak(samples, from, to, period * 10, 8);
    // For a 440 Hz tone at 48000 Hz the period is 109 samples and the ten-period peak is about
    // 1090.9, giving 480000 / 1090.9 ≈ 440 Hz; spreading the error over ten periods divides it by
    // ten.
    return sampleRate * 10.0 / tenPeriods;
}
}
