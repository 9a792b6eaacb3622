/*
 * Draws the attack, decay, sustain and release shape of one of three envelopes, read from
 * parameters that are looked up once. repaintIfChanged compares the four current stage values, and
 * the envelope index, with the values last drawn. paint records what it draws, so that the next
 * tick does not repaint again.
 */
#include "EnvView.h"

#include "EnvelopeShape.h"
#include "ParameterIds.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

namespace
{
// Alpha out of 255, about 12% for the fill under the outline.
constexpr juce::uint8 fillAlpha = 31;
const EnvParam stageParameters[] = { EnvParam::attack, EnvParam::decay, EnvParam::sustain, EnvParam::release };
} // namespace

EnvView::EnvView(VelmoranProcessor* proc) : processor(proc)
{
    // Without a processor the stages stay default-built and read 0, so the view draws a flat
    // envelope.
    if (processor == nullptr)
        return;
    for (int e = 0; e < 3; ++e)
        for (int s = 0; s < 4; ++s)
            stages[(size_t) e][(size_t) s] =
                RawParameter(processor->parameterTree(), envParamId(e, stageParameters[s]));
}

EnvView::Drawn EnvView::currentEnvelope() const
{
    Drawn d;
    // The index is clamped to 0..2, so an out-of-range value shows the nearest envelope.
    d.envelope = juce::jlimit(0, 2, envelopeIndex);
    for (size_t s = 0; s < 4; ++s)
        d.stages[s] = stages[(size_t) d.envelope][s].get();
    return d;
}

bool EnvView::repaintIfChanged()
{
    return drawn.repaintIfChanged(*this, currentEnvelope());
}

void EnvView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    drawViewBackground(g, w, h);

    const Drawn now = currentEnvelope();
    // Records what this paint shows, so a repaint not started by a tick still counts as drawn.
    drawn.update(now);
    const auto& stage = now.stages;
    const auto shape = envelopeShape(stage[0], stage[1], stage[2], stage[3], w, h);

    outline.clear();
    area.clear();
    addEnvelopeOutline(outline, shape);
    addEnvelopeOutline(area, shape);
    // Only the area is closed for filling; the outline stays open so its stroke draws no closing
    // line along the base.
    area.closeSubPath();

    // Envelope 0 is drawn in stone, and the others in cyan.
    const auto colour = envelopeIndex == 0 ? palette::stone : palette::cyan;
    g.setColour(colour.withAlpha(fillAlpha));
    g.fillPath(area);
    g.setColour(colour);
    strokeReusing(g, outline, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  stroke);
}
