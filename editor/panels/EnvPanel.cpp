/*
 * Builds the envelope panel with three selector buttons, four shared knobs, an envelope view, a
 * mono toggle and a glide field. The constructor wires the children and then calls
 * selectEnvelope(0). That call binds the knobs to one envelope's parameters, and later button
 * clicks rebind them to another envelope. layout places the children, and refresh only asks the
 * view to redraw itself when it has changed.
 */
#include "EnvPanel.h"

#include "ParameterIds.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

namespace
{
// Radio group ID shared by the three selector buttons, so lighting one of them turns the others
// off.
constexpr int selectorRadioGroup = 78;
}

EnvPanel::EnvPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "ENV", noSection),
      attackKnob(proc, -1),
      decayKnob(proc, -1),
      sustainKnob(proc, -1),
      releaseKnob(proc, -1),
      envView(&proc)
{
    const char* const selectorTexts[] = { "Volym", "Env 2", "Env 3" };
    for (int i = 0; i < 3; ++i)
    {
        auto* button = selectorButtons.add(new juce::TextButton(selectorTexts[i]));
        button->setRadioGroupId(selectorRadioGroup);
        // i is captured by value, so each button selects its own envelope, 0 to 2.
        button->onClick = [this, i] { selectEnvelope(i); };
        addAndMakeVisible(button);
    }

    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
        addAndMakeVisible(knob);
    addAndMakeVisible(envView);
    addAndMakeVisible(monoButton);
    monoButton.setButtonText("Mono");
    // The attachment keeps the toggle and the mono parameter in step both ways.
    monoAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(proc.parameterTree(),
                                                                                           paramId::mono, monoButton);

    addAndMakeVisible(glideField);
    glideField.captionWidth = 40;
    glideField.attach(proc.parameterTree(), paramId::glide, "Glid");

    // The knobs are attached only in selectEnvelope, so without this call they would start unbound
    // and no selector would be lit.
    selectEnvelope(0);
}

EnvPanel::~EnvPanel() = default;

void EnvPanel::selectEnvelope(int index)
{
    selectedEnvelope = index;
    for (int i = 0; i < selectorButtons.size(); ++i)
        selectorButtons[i]->setToggleState(i == index, juce::dontSendNotification);

    auto& tree = processor.parameterTree();
    // Rebinds the same four knobs to the parameters of envelope index, so one set of controls
    // serves all three envelopes.
    attackKnob.attach(tree, envParamId(index, EnvParam::attack), "Attack");
    decayKnob.attach(tree, envParamId(index, EnvParam::decay), "Decay");
    sustainKnob.attach(tree, envParamId(index, EnvParam::sustain), "Sustain");
    releaseKnob.attach(tree, envParamId(index, EnvParam::release), "Release");

    // Envelope 0 gets the stone fill, and envelopes 1 and 2 get cyan.
    const auto colour = index == 0 ? palette::stone : palette::cyan;
    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
    {
        knob->slider.setColour(juce::Slider::rotarySliderFillColourId, colour);
        // The handler is replaced on every selection, so each knob keeps a single handler, and the
        // view follows a turned knob at once instead of waiting for refresh.
        knob->slider.onValueChange = [this, knob] {
            knob->repaint();
            envView.repaint();
        };
    }

    // Points the view at the same envelope as the knobs.
    envView.envelopeIndex = index;
    envView.repaint();
}

void EnvPanel::layout(juce::Rectangle<int> area)
{
    for (int i = 0; i < selectorButtons.size(); ++i)
        selectorButtons[i]->setBounds(60 + 60 * i, 7, 56, 22);

    // The width is read before any cuts because knobRow shrinks as knobs are removed from it,
    // while each knob needs a fixed quarter, e.g. 400 px gives 100 px each.
    const int innerWidth = area.getWidth();
    envView.setBounds(area.removeFromTop(66));
    area.removeFromTop(6);

    auto knobRow = area.removeFromTop(82);
    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
        knob->setBounds(knobRow.removeFromLeft(innerWidth / 4));

    area.removeFromTop(6);
    auto bottomRow = area.removeFromTop(22);
    monoButton.setBounds(bottomRow.removeFromLeft(80));
    bottomRow.removeFromLeft(8);
    glideField.setBounds(bottomRow.removeFromLeft(180));
}

void EnvPanel::refresh()
{
    // The knobs stay current through their attachments and onValueChange, so only the view needs a
    // per-refresh check.
    envView.repaintIfChanged();
}
