/*
 * Turns attack, decay, sustain and release settings into the corners of the envelope view's
 * outline, then appends that outline to a path. envelopeShape must run first for the current view
 * size; addEnvelopeOutline then joins its corners with lines and quadratic curves.
 */
#include "EnvelopeShape.h"

#include <cmath>

namespace
{
constexpr float margin = 8.0f;
constexpr float sustainWeight = 0.25f;
constexpr float fullSegmentMs = 5000.0f;
} // namespace

EnvelopeShape envelopeShape(float attackMs, float decayMs, float sustain, float releaseMs, float viewWidth,
                            float viewHeight)
{
    // Square roots widen short times: 50 ms takes sqrt(0.01) = 0.1 of the 5 s unit, while 5000 ms
    // takes 1.
    const float a = std::sqrt(attackMs / fullSegmentMs);
    const float d = std::sqrt(decayMs / fullSegmentMs);
    const float r = std::sqrt(releaseMs / fullSegmentMs);
    const float width = juce::jmax(0.0f, viewWidth - 2.0f * margin);
    const float height = juce::jmax(0.0f, viewHeight - 2.0f * margin);
    // q is the width of one unit. With all times 0 the sum is 0.25, so the sustain fills the whole
    // width.
    const float q = width / (a + d + sustainWeight + r);

    EnvelopeShape s;
    s.attackEnd = margin + q * a;
    s.decayEnd = s.attackEnd + q * d;
    s.sustainEnd = s.decayEnd + sustainWeight * q;
    s.releaseEnd = s.sustainEnd + q * r;
    s.top = margin;
    s.base = margin + height;
    s.sustainLevel = s.base - sustain * height;
    // The control point sits on the sustain level, 20 % into the decay, so the curve falls steeply
    // and then flattens.
    s.decayControl = { s.attackEnd + 0.2f * (s.decayEnd - s.attackEnd), s.sustainLevel };
    s.releaseControl = { s.sustainEnd + 0.2f * (s.releaseEnd - s.sustainEnd), s.base };
    return s;
}

void addEnvelopeOutline(juce::Path& path, const EnvelopeShape& s)
{
    path.startNewSubPath(margin, s.base);
    path.lineTo(s.attackEnd, s.top);
    path.quadraticTo(s.decayControl, { s.decayEnd, s.sustainLevel });
    path.lineTo(s.sustainEnd, s.sustainLevel);
    path.quadraticTo(s.releaseControl, { s.releaseEnd, s.base });
}
