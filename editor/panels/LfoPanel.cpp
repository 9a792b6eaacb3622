/*
 * Builds the LFO panel, which shows one of four LFOs at a time. Tabs call selectLfo, which rebinds
 * every list, toggle and knob to that LFO's parameters, points the plot and the source tile at it,
 * and resets the cached sync and shape state. refresh runs repeatedly. It redraws the plot when
 * needed, and only when sync or the euclid shape has changed does it enable the beat list or the
 * rate knob and dim the controls that don't apply.
 */
#include "LfoPanel.h"

#include "ChoiceLists.h"
#include "Choices.h"
#include "ParameterIds.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

namespace
{
// Radio group ID for the four tab buttons.
constexpr int tabRadioGroup = 77;
} // namespace

LfoPanel::LfoPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "LFO", lfoSection),
      syncButton(juce::String::fromUTF8("Synk")),
      retrigButton(juce::String::fromUTF8("Omstart")),
      rateKnob(proc, -1),
      smoothKnob(proc, -1),
      hitsKnob(proc, -1),
      stepsKnob(proc, -1),
      lfoView(proc),
      lfoTile(modSource::lfo1)
{
    // Tabs are labelled 1 to 4, while selectLfo takes 0 to 3.
    for (int i = 0; i < 4; ++i)
    {
        auto* tab = tabButtons.add(new juce::TextButton(juce::String(i + 1)));
        tab->setRadioGroupId(tabRadioGroup);
        tab->onClick = [this, i] { selectLfo(i); };
        addAndMakeVisible(tab);
    }

    addAndMakeVisible(shapeBox);
    shapeBox.addItemList(lfoShapeNames(), 1);
    addAndMakeVisible(beatsBox);
    beatsBox.addItemList(lfoSyncNames(), 1);
    addAndMakeVisible(syncButton);
    addAndMakeVisible(retrigButton);
    addAndMakeVisible(rateKnob);
    addAndMakeVisible(smoothKnob);
    addAndMakeVisible(hitsKnob);
    addAndMakeVisible(stepsKnob);
    addAndMakeVisible(lfoView);
    addAndMakeVisible(lfoTile);

    // Binds everything to LFO 0; until this call, the lists and toggles have no attachment.
    selectLfo(0);
}

LfoPanel::~LfoPanel() = default;

void LfoPanel::selectLfo(int index)
{
    selectedLfo = index;
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setToggleState(i == index, juce::dontSendNotification);

    // The old attachments are destroyed first, so no control is ever bound to two LFOs' parameters
    // at the same moment.
    shapeAttachment.reset();
    beatsAttachment.reset();
    syncAttachment.reset();
    retrigAttachment.reset();
    auto& parameters = processor.parameterTree();
    shapeAttachment = std::make_unique<ComboBoxAttachment>(parameters, lfoParamId(index, LfoParam::shape), shapeBox);
    beatsAttachment = std::make_unique<ComboBoxAttachment>(parameters, lfoParamId(index, LfoParam::beats), beatsBox);
    syncAttachment = std::make_unique<ButtonAttachment>(parameters, lfoParamId(index, LfoParam::sync), syncButton);
    retrigAttachment =
        std::make_unique<ButtonAttachment>(parameters, lfoParamId(index, LfoParam::retrig), retrigButton);

    rateKnob.attach(parameters, lfoParamId(index, LfoParam::rate), "Fart");
    smoothKnob.attach(parameters, lfoParamId(index, LfoParam::smooth), "Mjukhet");
    hitsKnob.attach(parameters, lfoParamId(index, LfoParam::euHits), "Slag");
    stepsKnob.attach(parameters, lfoParamId(index, LfoParam::euSteps), "Steg");
    hitsKnob.slider.setColour(juce::Slider::rotarySliderFillColourId, palette::yellow);
    stepsKnob.slider.setColour(juce::Slider::rotarySliderFillColourId, palette::yellow);

    syncValue = RawParameter(parameters, lfoParamId(index, LfoParam::sync));
    shapeValue = RawParameter(parameters, lfoParamId(index, LfoParam::shape));
    // Clears the cache that refresh compares against, so the next refresh works out the enable and
    // dim states for the newly chosen LFO.
    shown = {};

    lfoView.lfoIndex = index;
    // The tile's source counts on from lfo1, e.g. LFO 2 gives modSource::lfo1 + 2.
    lfoTile.sourceIndex = modSource::lfo1 + index;
    lfoTile.repaint();
    lfoView.repaint();
}

void LfoPanel::refresh()
{
    lfoView.repaintIfChanged();

    // Sync counts as on above 0.5, and euclid is true only for the euclid shape.
    const ShownSettings now { syncValue.get() > 0.5f,
                              choiceOf<LfoShape>(shapeValue.get()) == LfoShape::euclid };
    // Returns early when neither flag has changed since the last applied state, so the controls
    // are not touched on every refresh.
    if (!shown.update(now))
        return;

    // With sync on, the beat list is enabled and the rate knob is disabled and dimmed to 0.4; with
    // sync off, it is the other way round.
    beatsBox.setEnabled(now.sync);
    rateKnob.slider.setEnabled(!now.sync);
    rateKnob.setAlpha(now.sync ? 0.4f : 1.0f);

    // Hits and steps stay enabled but are dimmed to 0.4 unless the shape is euclid.
    const float euclidAlpha = now.euclid ? 1.0f : 0.4f;
    hitsKnob.setAlpha(euclidAlpha);
    stepsKnob.setAlpha(euclidAlpha);
}

void LfoPanel::layout(juce::Rectangle<int> area)
{
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setBounds(52 + 30 * i, 7, 28, 22);
    lfoTile.setBounds(180, 7, 70, 22);

    // Leaves a 10 px bottom margin; the height and top are saved because the knobs are centred on
    // them after area has been cut sideways.
    area = area.withTrimmedBottom(10);
    const int areaHeight = area.getHeight();
    const int areaTop = area.getY();
    lfoView.setBounds(area.removeFromLeft(170));

    area.removeFromLeft(8);
    auto column = area.removeFromLeft(110);
    shapeBox.setBounds(column.removeFromTop(24));
    column.removeFromTop(4);
    beatsBox.setBounds(column.removeFromTop(24));
    column.removeFromTop(4);
    syncButton.setBounds(column.removeFromTop(24));
    retrigButton.setBounds(column.removeFromTop(24));

    area.removeFromLeft(6);
    const int knobWidth = area.getWidth() / 4;
    // Knobs are 88 px high and centred vertically, e.g. a height of 120 at y 40 gives knobY 56.
    const int knobY = areaTop + (areaHeight - 88) / 2;
    for (auto* knob : { &rateKnob, &smoothKnob, &hitsKnob, &stepsKnob })
    {
        const auto cell = area.removeFromLeft(knobWidth);
        // The cell and the knob have the same width, so the offset is zero and each knob fills its
        // cell.
        knob->setBounds(cell.getX() + (cell.getWidth() - knobWidth) / 2, knobY, knobWidth, 88);
    }
}
