/*
 * Builds the filter panel with an on toggle bound to its parameter, one button per filter type,
 * six knobs and a response curve painted over the children inside displayArea. The type buttons
 * never toggle themselves. A click writes the type parameter through selectType, and refresh
 * lights the button that matches the parameter's current value, so type changes made elsewhere
 * also show. Moving cutoff, resonance or drive repaints the curve area at once; otherwise refresh
 * repaints it only when the curve view reports a change.
 */
#include "FilterPanel.h"

#include "ChoiceLists.h"
#include "Choices.h"
#include "ParameterIds.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

#include <iterator>

namespace
{
// In the order of the filter types.
const char* const typeTooltips[] = {
    "Stege: rund och fet, som en klassisk ladder",
    "Diod: sur och gummiaktig",
    "Skrik: smutsigt och vasst, som en MS-20",
    "Svep: glider mellan lowpass, notch och highpass",
    "Kam: metalliska toner, följer tonhöjden",
};
// Fails the build if a filter type is added or removed without its tooltip, which keeps
// typeTooltips[i] valid in the constructor loop.
static_assert(std::size(typeTooltips) == choiceCount<FilterType>, "one tooltip per filter type");
} // namespace

FilterPanel::FilterPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "FILTER", filterSection),
      onButton(::translate("På")),
      cutoffKnob(proc, modDestinationOf(paramId::cutoff)),
      resonanceKnob(proc, modDestinationOf(paramId::res)),
      driveKnob(proc, modDestinationOf(paramId::drive)),
      keyTrackKnob(proc, -1),
      envAmountKnob(proc, -1),
      warmthKnob(proc, -1),
      curveView(proc.parameterTree()),
      typeParameter(proc.parameterTree(), paramId::filter)
{
    auto& tree = proc.parameterTree();

    addAndMakeVisible(onButton);
    onAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(tree, paramId::filterOn, onButton);

    for (int i = 0; i < choiceCount<FilterType>; ++i)
    {
        auto* button = typeButtons.add(new juce::TextButton(filterTypeNames()[i]));
        button->setTooltip(::translate(typeTooltips[i]));
        // A click must not flip the button itself; its lit state comes only from refresh reading
        // the parameter, which makes the buttons behave as a radio set.
        button->setClickingTogglesState(false);
        button->onClick = [this, i] { selectType(i); };
        addAndMakeVisible(button);
    }

    addKnobs({
        { cutoffKnob, paramId::cutoff, "Cutoff", palette::orange },
        { resonanceKnob, paramId::res, "Resonans", palette::orange },
        { driveKnob, paramId::drive, "Drive", palette::orange },
        { keyTrackKnob, paramId::keytrack, "Key-följ", palette::stone },
        { envAmountKnob, paramId::fenvAmt, "Env 2", palette::cyan },
        { warmthKnob, paramId::warmth, "Värme", palette::stone },
    });

    for (auto* knob : { &cutoffKnob, &resonanceKnob, &driveKnob })
        knob->slider.onValueChange = [this, knob] {
            knob->repaint();
            // Repaints only the curve area, so the curve follows these three knobs without waiting
            // for the next refresh.
            repaint(displayArea);
        };
}

FilterPanel::~FilterPanel() = default;

void FilterPanel::selectType(int type)
{
    // The type is written as its index, e.g. button 2 writes 2.0. refresh then runs at once, so
    // the lit button changes without waiting for the next periodic call.
    processor.setParameterValue(paramId::filter, (float) type, HostGesture::around);
    refresh();
    repaint();
}

void FilterPanel::layout(juce::Rectangle<int> area)
{
    // This position is in panel coordinates, not relative to area.
    onButton.setBounds(78, 7, 50, 22);

    const int innerWidth = area.getWidth();

    auto buttonStrip = area.removeFromTop(24);
    for (auto* button : typeButtons)
    {
        // Each column is width / type count wide, e.g. 400 px with five types gives 80 px, and
        // each button is inset 2 px per side to 76 px; jmax stops the width going negative when
        // the panel is very narrow.
        const auto column = buttonStrip.removeFromLeft(innerWidth / choiceCount<FilterType>);
        button->setBounds(column.getX() + 2, column.getY(), juce::jmax(0, column.getWidth() - 4), column.getHeight());
    }

    area.removeFromTop(6);
    // Stored for paintOverChildren and for the partial repaints.
    displayArea = area.removeFromTop(74);
    area.removeFromTop(4);

    // Both knob rows use a third of the width, e.g. 400 px gives 133 px per knob.
    const int k = innerWidth / 3;
    auto row1 = area.removeFromTop(78);
    for (auto* knob : { &cutoffKnob, &resonanceKnob, &driveKnob })
        knob->setBounds(row1.removeFromLeft(k));
    auto row2 = area.removeFromTop(74);
    for (auto* knob : { &keyTrackKnob, &envAmountKnob, &warmthKnob })
        knob->setBounds(row2.removeFromLeft(k));
}

void FilterPanel::refresh()
{
    // The parameter value becomes a button index, e.g. 2.0 lights button 2; an index that matches
    // no button lights none.
    const int type = truncatedToInt(typeParameter.get());
    for (int i = 0; i < typeButtons.size(); ++i)
        typeButtons[i]->setToggleState(type == i, juce::dontSendNotification);
    // Repaints only when the curve has changed since it was last drawn, which keeps the periodic
    // call cheap.
    if (curveView.changedSinceDrawn())
        repaint(displayArea);
}

void FilterPanel::paintOverChildren(juce::Graphics& g)
{
    // Drawn after the children, so the curve sits on top of anything inside displayArea.
    curveView.paint(g, displayArea.toFloat());
}
