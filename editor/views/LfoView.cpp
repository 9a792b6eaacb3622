/*
 * Computes the LFO plot's 161 values across two cycles and strokes them as one curve. The view
 * reads the shown LFO's shape, Euclid hits and steps, and smoothing. It compares these with the
 * last drawn set through DrawnState and asks for a repaint only when they differ. Each paint
 * recomputes the raw shape, runs it through one-pole smoothing and maps it onto the view's height.
 */
#include "LfoView.h"

#include "ChoiceLists.h"
#include "LfoShapes.h"
#include "ParameterIds.h"
#include "Random.h"
#include "RhythmLanes.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
// Bouncing ball: arches that each shrink to 0.6 of the one before, in width and height.
float bounce(float p)
{
    float q = p;
    float width = 0.5f;
    float height = 1.0f;
    // Each pass drops one arch. The 0.01 floor bounds the loop, since the width falls below it
    // after eight passes.
    while (q > width && width > 0.01f)
    {
        q -= width;
        width *= 0.6f;
        height *= 0.6f;
    }
    // The first arch peaks at p = 0.25 with 2 · 1 − 1 = 1, and the second peaks at 2 · 0.6 − 1 =
    // 0.2.
    return 2.0f * height * std::sin(3.1416f * q / width) - 1.0f;
}

float chaos(float t)
{
    return 0.4f * std::sin(std::sin(5.0f * t) + 17.0f * t) + 0.6f * std::sin(3.3f * t + 1.0f) * std::sin(9.1f * t);
}

// One Euclidean pattern over t = 0..2; each hit decays from 1 towards -1 within its step.
float euclidPulse(int hits, int steps, float t)
{
    // u runs over 0..steps as t goes from 0 to 2, so j is the step index and u − j is the phase
    // within that step.
    const float u = (float) steps * t / 2.0f;
    const int j = (int) u;
    if (!euclidIsHit(j, hits, steps))
        return -1.0f;
    // A hit starts at 1, and half a step later it is 2e^-2 − 1 ≈ −0.73.
    return 2.0f * std::exp(-4.0f * (u - (float) j)) - 1.0f;
}
} // namespace

float lfoViewHash(int k, uint32_t salt)
{
    const uint32_t x = mixHash(((uint32_t) k * 0x9E3779B1u) ^ salt);
    // The low 16 bits, 0..65535, map onto −1..1: 0 gives −1 and 65535 gives 1.
    return (float) (x & 0xFFFFu) / 32767.5f - 1.0f;
}

float lfoViewRawValue(LfoShape shape, int hits, int steps, float t)
{
    // p is the fractional phase, so the periodic shapes repeat in both cycles. Chaos, the random
    // shapes and Euclid take t itself.
    const float p = t - std::floor(t);
    switch (shape)
    {
        case LfoShape::sine:
        case LfoShape::triangle:
        case LfoShape::saw:
        case LfoShape::square:
            return lfoPhaseShape(shape, p);
        case LfoShape::sampleHold:
            // Four held levels per cycle give eight across the plot, each level repeatable from
            // its step k.
            return lfoViewHash((int) (4.0f * t), 0x53929F28u);
        case LfoShape::glide:
        {
            const int k = (int) (4.0f * t);
            const float f = 4.0f * t - (float) k;
            // Moves from step k's level towards step k + 1's level, with f as the fraction of the
            // step covered.
            return lfoGlide(lfoViewHash(k, 0x5F6A3416u), lfoViewHash(k + 1, 0x5F6A3416u), f);
        }
        case LfoShape::bounce:
            return bounce(p);
        case LfoShape::chaos:
            return chaos(t);
        case LfoShape::euclid:
            // Euclid leaves the switch and uses the pattern below, as does any shape the switch
            // does not list.
            break;
    }
    return euclidPulse(hits, steps, t);
}

void computeLfoViewCurve(LfoShape shape, int hits, int steps, float smooth, LfoViewCurve& values)
{
    // follow is the share of the gap closed at each point: 1 at smooth 0 and 0.07 at smooth 1.
    const float follow = 1.0f - 0.93f * smooth;
    float s = 0.0f;
    for (int i = 0; i < lfoViewPointCount; ++i)
    {
        const float v = lfoViewRawValue(shape, hits, steps, 2.0f * (float) i / 160.0f);
        // Without smoothing the plot is the raw shape exactly, free of rounding in the step.
        s = i == 0 || follow == 1.0f ? v : s + follow * (v - s);
        values[(size_t) i] = s;
    }
}

LfoView::LfoView(VelmoranProcessor& proc) : processor(proc)
{
    for (int lfo = 0; lfo < (int) lfoParameters.size(); ++lfo)
    {
        auto& p = lfoParameters[(size_t) lfo];
        p.shape = RawParameter(proc.parameterTree(), lfoParamId(lfo, LfoParam::shape));
        p.hits = RawParameter(proc.parameterTree(), lfoParamId(lfo, LfoParam::euHits));
        p.steps = RawParameter(proc.parameterTree(), lfoParamId(lfo, LfoParam::euSteps));
        p.smooth = RawParameter(proc.parameterTree(), lfoParamId(lfo, LfoParam::smooth));
    }
    // Reserves room for one start and 160 line segments, so painting does not grow the path.
    curve.preallocateSpace(3 * lfoViewPointCount + 8);
}

LfoView::~LfoView() = default;

LfoView::Shape LfoView::currentShape() const
{
    Shape s;
    // lfoIndex is clamped, so an index outside 0-3 shows the nearest LFO.
    s.lfo = juce::jlimit(0, (int) lfoParameters.size() - 1, lfoIndex);
    const auto& p = lfoParameters[(size_t) s.lfo];
    s.shape = choiceOf<LfoShape>(p.shape.get());
    s.hits = truncatedToInt(p.hits.get());
    // Steps are kept at least 1, because euclidPulse scales by them.
    s.steps = juce::jmax(1, truncatedToInt(p.steps.get()));
    const float smooth = p.smooth.get();
    // A NaN compares unequal to itself. Replacing it with 0 keeps the Shape comparison able to
    // match, so one NaN does not force a repaint on every tick.
    s.smooth = smooth == smooth ? smooth : 0.0f;
    return s;
}

bool LfoView::repaintIfChanged()
{
    return drawn.repaintIfChanged(*this, currentShape());
}

void LfoView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    drawViewBackground(g, w, h);

    const Shape shape = currentShape();
    drawn.update(shape);
    LfoViewCurve values;
    computeLfoViewCurve(shape.shape, shape.hits, shape.steps, shape.smooth, values);

    const float plotWidth = juce::jmax(0.0f, w - 12.0f);
    const float plotHeight = juce::jmax(0.0f, h - 16.0f);
    const float centre = 8.0f + 0.5f * plotHeight;
    curve.clear();
    for (int i = 0; i < lfoViewPointCount; ++i)
    {
        // Margins are 6 units left and right and 8 units top and bottom. The 0.45 factor keeps
        // levels of ±1 inside the plot.
        const float x = 6.0f + plotWidth * (float) i / 160.0f;
        const float y = centre - 0.45f * plotHeight * values[(size_t) i];
        if (i == 0)
            curve.startNewSubPath(x, y);
        else
            curve.lineTo(x, y);
    }
    g.setColour(palette::orange);
    strokeReusing(g, curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  stroke);
}
