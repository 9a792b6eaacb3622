/*
 * Builds the effects panel with seven knobs bound through addKnobs and a delay-time list bound to
 * its parameter by a ComboBoxAttachment. Only the level knob is given a mod destination. layout
 * makes two rows of quarter-width cells; the second row holds room, size, the centred delay box
 * and level.
 */
#include "FxPanel.h"

#include "ChoiceLists.h"
#include "ParameterIds.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

FxPanel::FxPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "FX", effectSection),
      distKnob(proc, -1),
      chorusKnob(proc, -1),
      echoKnob(proc, -1),
      feedbackKnob(proc, -1),
      roomKnob(proc, -1),
      sizeKnob(proc, -1),
      levelKnob(proc, modDestinationOf(paramId::level))
{
    auto& tree = proc.parameterTree();
    addKnobs({
        { distKnob, paramId::dist, "Dist", palette::orange },
        { chorusKnob, paramId::chorus, "Chorus", palette::cyan },
        { echoKnob, paramId::delayMix, "Eko", palette::cyan },
        { feedbackKnob, paramId::delayFb, ::translate("Återkoppl."), palette::cyan },
        { roomKnob, paramId::revMix, "Rum", palette::stone },
        { sizeKnob, paramId::revSize, "Storlek", palette::stone },
        { levelKnob, paramId::level, "Volym", palette::pointer },
    });

    addAndMakeVisible(delayTimeBox);
    // Item IDs start at 1 because ComboBox reserves 0 for no selection; the attachment maps the
    // parameter's choices onto these items.
    delayTimeBox.addItemList(delayTimeNames(), 1);
    delayTimeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, paramId::delayTime, delayTimeBox);
    delayTimeBox.setTooltip(::translate("Eko-tid i takt"));
}

FxPanel::~FxPanel() = default;

void FxPanel::layout(juce::Rectangle<int> area)
{
    // One quarter of the width, shared by both rows, e.g. 400 px gives 100 px.
    const int e = area.getWidth() / 4;

    auto row1 = area.removeFromTop(88);
    for (auto* knob : { &distKnob, &chorusKnob, &echoKnob, &feedbackKnob })
        knob->setBounds(row1.removeFromLeft(e));

    area.removeFromTop(6);
    auto row2 = area.removeFromTop(88);
    roomKnob.setBounds(row2.removeFromLeft(e));
    sizeKnob.setBounds(row2.removeFromLeft(e));
    const auto boxCell = row2.removeFromLeft(e);
    // Centres a box that is 4 px narrower than its cell and 24 px high, e.g. a 100x88 cell gives a
    // 96x24 box at offset (2, 32).
    delayTimeBox.setBounds(boxCell.getX() + (boxCell.getWidth() - (e - 4)) / 2,
                           boxCell.getY() + (boxCell.getHeight() - 24) / 2, juce::jmax(0, e - 4), 24);
    levelKnob.setBounds(row2.removeFromLeft(e));
}
