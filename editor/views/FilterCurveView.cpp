/*
 * Reads the filter parameters into settings and paints a framed panel with the response curve and
 * a translucent fill beneath it. changedSinceDrawn and paint share one DrawnState, so a paint also
 * counts as having seen the settings it drew.
 */
#include "FilterCurveView.h"

#include "ChoiceLists.h"
#include "ParameterIds.h"
#include "VelmoranLookAndFeel.h"

namespace
{
constexpr juce::uint8 fillAlpha = 31;
}

FilterCurveView::FilterCurveView(juce::AudioProcessorValueTreeState& parameters)
    : on(parameters, paramId::filterOn),
      type(parameters, paramId::filter),
      cutoff(parameters, paramId::cutoff),
      resonance(parameters, paramId::res),
      drive(parameters, paramId::drive)
{
}

FilterCurveSettings FilterCurveView::currentSettings() const
{
    FilterCurveSettings s;
    // A switch value above 0.5 counts as on.
    s.on = on.get() > 0.5f;
    s.type = choiceOf<FilterType>(type.get());
    s.cutoff = cutoff.get();
    s.resonance = resonance.get();
    s.drive = drive.get();
    return s;
}

bool FilterCurveView::changedSinceDrawn()
{
    return drawn.update(currentSettings());
}

void FilterCurveView::paint(juce::Graphics& g, juce::Rectangle<float> area)
{
    const float ax = area.getX();
    const float ay = area.getY();
    const float aw = area.getWidth();
    const float ah = area.getHeight();

    g.setColour(palette::background);
    g.fillRoundedRectangle(area, 4.0f);
    g.setColour(palette::frame);
    // The frame is inset half a unit, and its size is clamped to 0 for areas narrower or lower
    // than one unit.
    g.drawRoundedRectangle(ax + 0.5f, ay + 0.5f, juce::jmax(0.0f, aw - 1.0f), juce::jmax(0.0f, ah - 1.0f), 4.0f, 1.0f);

    const auto settings = currentSettings();
    // Records the painted settings, so that changedSinceDrawn does not report these same settings
    // again.
    drawn.update(settings);
    computeFilterCurvePoints(settings, area, points);

    curve.clear();
    fill.clear();
    curve.startNewSubPath(points[0]);
    fill.startNewSubPath(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
    {
        curve.lineTo(points[i]);
        fill.lineTo(points[i]);
    }
    // The fill closes along the area's bottom edge, so it covers everything under the curve,
    // including points held at the bottom.
    fill.lineTo(ax + aw, ay + ah);
    fill.lineTo(ax, ay + ah);
    fill.closeSubPath();

    // Both the fill and the stroke turn dim while the filter is off.
    const auto colour = settings.on ? palette::orange : palette::dimText;
    g.setColour(colour.withAlpha(fillAlpha));
    g.fillPath(fill);
    g.setColour(colour);
    strokeReusing(g, curve, juce::PathStrokeType(1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  stroke);
}
