/*
 * Extends Knob into a modulation target. Each paint asks modRingsFor for the route slots aimed at
 * this destination and draws one coloured arc per route over the rotary. A dropped source tile
 * hands its parsed source index to onSourceDropped. rings, arc and stroke are members, so each
 * paint reuses their storage.
 */
#include "ModKnob.h"

#include "ChoiceLists.h"
#include "RouteDrop.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr int sliderInset = 4;
constexpr float ringStroke = 2.2f;
constexpr float ringSpacing = 2.5f;
constexpr float ringInset = 1.5f;
constexpr float tipDotSize = 4.4f;

float angleOf(float position)
{
    // Maps a knob position from 0 to 1 onto Knob's rotary sweep of 1.25π to 2.75π; position 0.5
    // gives 2π, straight up.
    return 1.25f * pi + 1.5f * pi * position;
}
} // namespace

void modRingsFor(const RouteParameters& routes, int destination, float knobPosition, float areaSize, ModRings& rings)
{
    rings.clear();
    if (destination < 0)
        return;

    for (int slot = 0; slot < routeSlotCount; ++slot)
    {
        const int source = routes.source(slot);
        // Choice 0 is no source, so empty slots draw nothing.
        if (source == 0 || routes.destination(slot) != destination)
            continue;

        const float amount = routes.amount(slot);
        // The ring spans from the knob to where half the amount moves it, clamped to the track.
        // Position 0.4 with amount 0.5 gives a tip at 0.65; with amount -1 it gives -0.1, which
        // clamps to 0.
        const float tip = juce::jlimit(0.0f, 1.0f, knobPosition + amount / 2.0f);
        const int k = juce::jmin((int) rings.size(), 2);
        ModRing ring;
        // The first three rings step inwards by ringSpacing, and later ones share the third
        // radius. For areaSize 60 the radii are 28.5, 26 and 23.5.
        ring.radius = areaSize / 2.0f - ringInset - ringSpacing * (float) k;
        // min and max keep fromAngle below toAngle when the amount is negative, since the arc is
        // drawn clockwise.
        ring.fromAngle = angleOf(juce::jmin(knobPosition, tip));
        ring.toAngle = angleOf(juce::jmax(knobPosition, tip));
        ring.tipAngle = angleOf(tip);
        ring.sourceChoice = source;
        rings.add(ring);
    }
}

ModKnob::ModKnob(VelmoranProcessor& processor, int destinationIndex)
    : ModKnob(processor.parameterTree(), destinationIndex)
{
    // The handler keeps a reference to processor, so the processor must outlive the knob.
    onSourceDropped = [&processor](int sourceIndex, int target) { addRouteForDrop(processor, sourceIndex, target); };
}

ModKnob::ModKnob(juce::AudioProcessorValueTreeState& tree, int destinationIndex)
    : parameters(tree),
      destination(destinationIndex),
      routes(destinationIndex >= 0 ? RouteParameters(tree) : RouteParameters())
{
}

ModKnob::~ModKnob() = default;

void ModKnob::resized()
{
    // Replaces Knob's layout: the slider sits 4 px inside the rotary area on each side, while the
    // rings use the full area.
    slider.setBounds(sliderInset, sliderInset, juce::jmax(getWidth() - 2 * sliderInset, 0),
                     juce::jmax(getHeight() - textStripHeight - 2 * sliderInset, 0));
}

void ModKnob::paintOverChildren(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float a = (float) juce::jmax(getHeight() - textStripHeight, 0);
    const juce::Point<float> centre(w / 2.0f, a / 2.0f);
    // s is the diameter of the rings' area: the smaller side of the rotary part above the text
    // strip.
    const float s = juce::jmin(w, a);

    if (dragHover)
    {
        g.setColour(palette::cyan.withAlpha((juce::uint8) 0x40));
        g.fillEllipse(juce::Rectangle<float>(s, s).withCentre(centre));
        g.setColour(palette::cyan);
        g.drawEllipse(juce::Rectangle<float>(s - 2.0f, s - 2.0f).withCentre(centre), 1.5f);
    }

    const float position = (float) slider.valueToProportionOfLength(slider.getValue());
    modRingsFor(routes, destination, position, s, rings);
    for (const auto& ring : rings)
    {
        const auto colour = sourceGroupColour(ring.sourceChoice);
        arc.clear();
        arc.addCentredArc(centre.x, centre.y, ring.radius, ring.radius, 0.0f, ring.fromAngle, ring.toAngle, true);
        g.setColour(colour);
        strokeReusing(g, arc, juce::PathStrokeType(ringStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      stroke);

        // JUCE angles start at twelve o'clock, so a quarter turn is taken off before using cos and
        // sin.
        const juce::Point<float> tip(centre.x + ring.radius * std::cos(ring.tipAngle - pi / 2.0f),
                                     centre.y + ring.radius * std::sin(ring.tipAngle - pi / 2.0f));
        g.fillEllipse(juce::Rectangle<float>(tipDotSize, tipDotSize).withCentre(tip));
    }
}

bool ModKnob::isInterestedInDragSource(const SourceDetails& details)
{
    return destination >= 0 && details.description.toString().startsWith("src:");
}

void ModKnob::itemDragEnter(const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void ModKnob::itemDragExit(const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void ModKnob::itemDropped(const SourceDetails& details)
{
    dragHover = false;
    // Takes the number after "src:", the form SourceTile's drags carry; text that is not a number
    // reads as 0.
    const int sourceIndex = details.description.toString().fromFirstOccurrenceOf("src:", false, false).getIntValue();
    if (onSourceDropped)
        onSourceDropped(sourceIndex, destination);

    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        editor->repaint();
    else
        repaint();
}
