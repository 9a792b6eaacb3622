/*
 * Tests of the envelope panel: three selector buttons choose which envelope the four stage knobs
 * edit, and each knob must write only to the chosen envelope's parameter. The fixture builds a
 * processor, a bare parent and the panel at 330 by 240. Tests select through button clicks and
 * pump messages until selectedEnvelope follows, then check binding, repaints of the envelope view
 * and layout.
 */
#include "ChoiceLists.h"
#include "EnvPanel.h"
#include "PanelTestSupport.h"
#include "ParameterIds.h"
#include "VelmoranLookAndFeel.h"

namespace
{
// Ties one stage knob, by pointer to member, to its parameter and label, so a test can loop over
// all four stages of whichever envelope is chosen.
struct StageRow
{
    ModKnob EnvPanel::*knob;
    EnvParam member;
    const char* label;
};

const StageRow stageRows[] = {
    { &EnvPanel::attackKnob, EnvParam::attack, "Attack" },
    { &EnvPanel::decayKnob, EnvParam::decay, "Decay" },
    { &EnvPanel::sustainKnob, EnvParam::sustain, "Sustain" },
    { &EnvPanel::releaseKnob, EnvParam::release, "Release" },
};

struct EnvPanelFixture : ::testing::Test
{
    EnvPanelFixture() : panel(content, processor)
    {
        // The layout test expects positions at exactly this size.
        panel.setBounds(0, 0, 330, 240);
        panel.setVisible(true);
    }

    // Picks an envelope the way the user does, with its selector button.
    void choose(int index)
    {
        // triggerClick delivers its click through the message queue, so the selection only changes
        // after pumping; the assertion stops the test if it never does.
        panel.selectorButtons[index]->triggerClick();
        ASSERT_TRUE(pumpMessagesUntil([&] { return panel.selectedEnvelope == index; }));
    }

    VelmoranProcessor processor;
    juce::Component content;
    EnvPanel panel;
};
} // namespace

TEST_F(EnvPanelFixture, StartsOnTheAmplitudeEnvelope)
{
    ASSERT_EQ(panel.selectorButtons.size(), 3);
    const char* texts[] = { "Volym", "Env 2", "Env 3" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(panel.selectorButtons[i]->getButtonText(), texts[i]);
        EXPECT_EQ(panel.selectorButtons[i]->getRadioGroupId(), 78);
        EXPECT_EQ(panel.selectorButtons[i]->getToggleState(), i == 0);
    }
    EXPECT_EQ(panel.selectedEnvelope, 0);
    EXPECT_EQ(panel.envView.envelopeIndex, 0);
    EXPECT_EQ(panel.sectionDie.getParentComponent(), nullptr) << "no section die";
    EXPECT_EQ(panel.monoButton.getButtonText(), "Mono");
    EXPECT_EQ(panel.glideField.captionWidth, 40);
    EXPECT_EQ(panel.glideField.caption, "Glid");
}

TEST_F(EnvPanelFixture, KnobsFollowTheChosenEnvelopeBothWays)
{
    const auto poll = [this] { panel.refresh(); };
    // Ending on 0 again checks that going back to the first envelope after the others rebinds the
    // knobs.
    for (const int env : { 0, 1, 2, 0 })
    {
        SCOPED_TRACE(env);
        choose(env);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panel.selectorButtons[i]->getToggleState(), i == env);
        EXPECT_EQ(panel.envView.envelopeIndex, env);
        for (const auto& row : stageRows)
        {
            ModKnob& knob = panel.*row.knob;
            EXPECT_EQ(knob.label, row.label);
            EXPECT_EQ(knob.destination, -1);
            // Knobs of envelope 0, the amplitude one, are stone; those of envelopes 1 and 2 are
            // cyan.
            EXPECT_EQ(knob.slider.findColour(juce::Slider::rotarySliderFillColourId),
                      env == 0 ? palette::stone : palette::cyan);
            expectBoundBothWays(processor, poll, knob, envParamId(env, row.member));
        }
    }
    expectBoundBothWays(processor, poll, panel.monoButton, "mono");
    expectBoundBothWays(processor, poll, panel.glideField, "glide");
}

TEST_F(EnvPanelFixture, KnobsLetGoOfTheEnvelopeTheyLeft)
{
    choose(2);
    // Reading the other envelopes' attack first lets the checks show that the turn wrote only to
    // envelope 2.
    const float attackOfFirst = processor.getParameterRaw(envParamId(0, EnvParam::attack));
    const float attackOfSecond = processor.getParameterRaw(envParamId(1, EnvParam::attack));
    panel.attackKnob.slider.setValue(panel.attackKnob.slider.proportionOfLengthToValue(0.9),
                                     juce::sendNotificationSync);
    EXPECT_EQ(processor.getParameterRaw(envParamId(0, EnvParam::attack)), attackOfFirst);
    EXPECT_EQ(processor.getParameterRaw(envParamId(1, EnvParam::attack)), attackOfSecond);
    EXPECT_NEAR(processor.getParameterRaw(envParamId(2, EnvParam::attack)), panel.attackKnob.slider.getValue(), 1e-3);
}

TEST_F(EnvPanelFixture, ViewRepaintsOnTheFirstPollAndWhenAKnobTurns)
{
    // Installing the spy clears its count, so only the polls below are counted.
    auto& spy = RepaintSpy::on(panel.envView);
    panel.refresh();
    EXPECT_EQ(spy.repaints, 1);
    panel.refresh();
    EXPECT_EQ(spy.repaints, 1) << "nothing changed";

    for (const int env : { 0, 1 })
    {
        choose(env);
        for (const auto& row : stageRows)
        {
            // Clearing before each knob means every single turn must cause its own repaint.
            spy.clear();
            auto& slider = (panel.*row.knob).slider;
            slider.setValue(slider.proportionOfLengthToValue(env == 0 ? 0.2 : 0.6), juce::sendNotificationSync);
            EXPECT_GE(spy.repaints, 1) << row.label << " of envelope " << env;
        }
    }
}

TEST_F(EnvPanelFixture, LayoutAtTheDesignSize)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.selectorButtons[i]->getBounds(), juce::Rectangle<int>(60 + 60 * i, 7, 56, 22));
    EXPECT_EQ(panel.envView.getBounds(), juce::Rectangle<int>(12, 36, 306, 66));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((panel.*stageRows[i].knob).getBounds(), juce::Rectangle<int>(12 + 76 * i, 108, 76, 82)) << i;
    EXPECT_EQ(panel.monoButton.getBounds(), juce::Rectangle<int>(12, 196, 80, 22));
    EXPECT_EQ(panel.glideField.getBounds(), juce::Rectangle<int>(100, 196, 180, 22));
}
