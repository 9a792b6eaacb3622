/*
 * Builds the panel for oscillator A (index 0) or B, with an on toggle, wavetable and warp lists, a
 * wave view and a set of knobs. knobBinding gives each knob its label and parameter ID. The
 * sound-wide knobs that follow the oscillator's own knobs are shown and bound only in OSC B, but
 * OSC A still creates them unbound so that knob indices match in both panels. refresh dims the
 * oscillator's own knobs while its on parameter is off.
 */
#include "OscPanel.h"

#include "ChoiceLists.h"
#include "ParameterIds.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

namespace
{
// The oscillator's own knobs, in the order of OscPanel::KnobIndex.
const std::pair<const char*, OscParam> oscillatorKnobs[OscPanel::oscillatorKnobCount] = {
    { "Position", OscParam::pos },
    { "Varp", OscParam::warpAmt },
    { "Nivå", OscParam::level },
    { "Oktav", OscParam::oct },
    { "Halvton", OscParam::semi },
    { "Fin", OscParam::fine },
    { "Unison", OscParam::uni },
    { "Detune", OscParam::detune },
    { "Blend", OscParam::blend },
    { "Bredd", OscParam::width },
};

// Then the knobs of the whole sound, shown in OSC B only.
const std::pair<const char*, const char*> soundKnobs[OscPanel::knobCount - OscPanel::oscillatorKnobCount] = {
    { "Sub", paramId::sub },
    { "Brus", paramId::noise },
};

// The label and parameter ID of knob i in the panel of oscillator osc.
std::pair<const char*, std::string> knobBinding(int osc, int i)
{
    // Indices below oscillatorKnobCount map to this oscillator's own parameters, and later indices
    // map to fixed sound-wide IDs, e.g. oscillatorKnobCount + 1 gives the second sound knob.
    if (i < OscPanel::oscillatorKnobCount)
        return { oscillatorKnobs[i].first, oscParamId(osc, oscillatorKnobs[i].second) };
    const auto& [label, id] = soundKnobs[i - OscPanel::oscillatorKnobCount];
    return { label, id };
}

// Alpha applied to the oscillator's own knobs while the oscillator is off.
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
        tree, oscParamId(oscIndex, OscParam::on), onButton);

    addAndMakeVisible(tableBox);
    tableBox.addItemList(wavetableNames(), 1);
    tableAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, oscParamId(oscIndex, OscParam::table), tableBox);

    addAndMakeVisible(warpBox);
    warpBox.addItemList(warpModeNames(), 1);
    warpAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment>(
        tree, oscParamId(oscIndex, OscParam::warp), warpBox);

    addAndMakeVisible(waveView);

    const auto oscColour = isB ? palette::cyan : palette::orange;
    for (int i = 0; i < knobCount; ++i)
    {
        const auto [label, id] = knobBinding(oscIndex, i);
        const bool global = i >= oscillatorKnobCount;
        // Sound-wide knobs appear only in OSC B, so the two panels never show the same parameter
        // twice.
        const bool shown = isB || !global;
        // A knob shows the routes into the destination its parameter's row names.
        auto* k = knobs.add(new ModKnob(proc, shown ? modDestinationOf(id) : -1));
        if (!shown)
            continue;

        addAndMakeVisible(k);
        k->attach(tree, id, label);
        k->slider.setColour(juce::Slider::rotarySliderFillColourId, global ? palette::stone : oscColour);
    }

    // Changing the table or the warp mode redraws the view at once instead of waiting for refresh.
    tableBox.onChange = [this] { waveView.repaint(); };
    warpBox.onChange = [this] { waveView.repaint(); };
}

OscPanel::~OscPanel() = default;

void OscPanel::layout(juce::Rectangle<int> area)
{
    // This position is in panel coordinates, not relative to area.
    onButton.setBounds(78, 7, 50, 22);

    auto comboStrip = area.removeFromTop(24);
    tableBox.setBounds(comboStrip.removeFromLeft(140));
    comboStrip.removeFromLeft(8);
    warpBox.setBounds(comboStrip.removeFromLeft(120));

    area.removeFromTop(6);
    waveView.setBounds(area.removeFromTop(82));
    area.removeFromTop(4);

    // Six knob columns, each a sixth of the width, e.g. 480 px gives 80 px.
    const int k = area.getWidth() / 6;
    auto row1 = area.removeFromTop(74);
    // Row one runs from position through fine in KnobIndex order, which matches the order of
    // oscillatorKnobs.
    for (int i = position; i <= fine; ++i)
        knobs[i]->setBounds(row1.removeFromLeft(k));

    auto row2 = area.removeFromTop(74);
    // OSC B's second row continues into the sound knobs; OSC A stops at width, which leaves those
    // knobs without bounds.
    const int lastInRow2 = oscIndex == 0 ? width : noise;
    for (int i = unison; i <= lastInRow2; ++i)
        knobs[i]->setBounds(row2.removeFromLeft(k));
}

void OscPanel::refresh()
{
    waveView.repaintIfChanged();

    // Reads the on parameter through the wave view; a value above 0.5 counts as on.
    const bool on = waveView.on.get() > 0.5f;
    // Skips the loop when the on state has not changed since it was last applied.
    if (!shownOn.update(on))
        return;
    const float alpha = on ? 1.0f : offAlpha;
    // Only the oscillator's own knobs are dimmed; the sound-wide knobs are left as they are.
    for (int i = 0; i < oscillatorKnobCount; ++i)
        knobs[i]->setAlpha(alpha);
}
