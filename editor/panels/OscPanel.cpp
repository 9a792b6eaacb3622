#include "OscPanel.h"

#include "ChoiceLists.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

namespace
{
struct KnobSetup
{
    const char* label;
    const char* id;      // suffix after the oscillator prefix, or a global ID
    bool global;
};

// In the order of OscPanel::KnobIndex. Sub and noise are shown in OSC B only.
const KnobSetup knobSetups[OscPanel::knobCount] = {
    { "Position", "Pos", false },
    { "Varp", "WarpAmt", false },
    { "Nivå", "Level", false },
    { "Oktav", "Oct", false },
    { "Halvton", "Semi", false },
    { "Fin", "Fine", false },
    { "Unison", "Uni", false },
    { "Detune", "Detune", false },
    { "Blend", "Blend", false },
    { "Bredd", "Width", false },
    { "Sub", "sub", true },
    { "Brus", "noise", true },
};

constexpr float offAlpha = 0.45f;
} // namespace

OscPanel::OscPanel(juce::Component& contentComponent, VelmoranProcessor& proc, int index)
    : Panel(contentComponent, proc, index == 0 ? "OSC A" : "OSC B", index == 0 ? oscASection : oscBSection),
      oscIndex(index),
      onButton(::translate("På")),
      waveView(proc, index)
{
    auto& tree = proc.parameterTree();
    const bool isB = oscIndex != 0;

    addAndMakeVisible(onButton);
    onAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
        tree, oscParamId(oscIndex, "On"), onButton);

    addAndMakeVisible(tableBox);
    tableBox.addItemList(wavetableNames(), 1);
    tableAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, oscParamId(oscIndex, "Table"), tableBox);

    addAndMakeVisible(warpBox);
    warpBox.addItemList(warpModeNames(), 1);
    warpAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, oscParamId(oscIndex, "Warp"), warpBox);

    addAndMakeVisible(waveView);

    const auto oscColour = isB ? palette::cyan : palette::orange;
    for (int i = 0; i < knobCount; ++i)
    {
        const auto& setup = knobSetups[i];
        const juce::String id = setup.global ? juce::String(setup.id) : oscParamId(oscIndex, setup.id);
        const bool shown = isB || !setup.global;
        // A knob shows the routes into the destination its parameter's row names.
        auto* k = knobs.add(new ModKnob(proc, shown ? modDestinationOf(id.toStdString()) : -1));
        if (!shown)
            continue;

        addAndMakeVisible(k);
        k->attach(tree, id, setup.label);
        k->slider.setColour(juce::Slider::rotarySliderFillColourId, setup.global ? palette::stone : oscColour);
    }

    tableBox.onChange = [this] { waveView.repaint(); };
    warpBox.onChange = [this] { waveView.repaint(); };
}

OscPanel::~OscPanel() = default;

void OscPanel::layout(juce::Rectangle<int> area)
{
    onButton.setBounds(78, 7, 50, 22);

    auto comboStrip = area.removeFromTop(24);
    tableBox.setBounds(comboStrip.removeFromLeft(140));
    comboStrip.removeFromLeft(8);
    warpBox.setBounds(comboStrip.removeFromLeft(120));

    area.removeFromTop(6);
    waveView.setBounds(area.removeFromTop(82));
    area.removeFromTop(4);

    const int k = area.getWidth() / 6;
    auto row1 = area.removeFromTop(74);
    for (int i = position; i <= fine; ++i)
        knobs[i]->setBounds(row1.removeFromLeft(k));

    auto row2 = area.removeFromTop(74);
    const int lastInRow2 = oscIndex == 0 ? width : noise;
    for (int i = unison; i <= lastInRow2; ++i)
        knobs[i]->setBounds(row2.removeFromLeft(k));
}

void OscPanel::refresh()
{
    waveView.repaintIfChanged();

    const int on = waveView.on.get() > 0.5f ? 1 : 0;
    if (on == shownOn)
        return;
    shownOn = on;
    const float alpha = on == 1 ? 1.0f : offAlpha;
    for (int i = 0; i < oscillatorKnobCount; ++i)
        knobs[i]->setAlpha(alpha);
}
