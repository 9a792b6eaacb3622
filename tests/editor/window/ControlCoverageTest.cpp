// Which host parameters the editor's controls reach: every parameter is moved through the
// processor and the controls of the whole window are watched for the change.
#include "EditorTestSupport.h"
#include "VelmoranContent.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// The state of every control in the tree: slider values, list selections, switch states.
std::vector<double> controlStates(juce::Component& root)
{
    // Each control's state is appended before its children's, in tree order, so two snapshots of
    // an unchanged tree compare equal element by element.
    std::vector<double> states;
    // A std::function lets the lambda call itself; the cast chain records one state per component,
    // testing Slider first, then ComboBox, then Button.
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if (auto* slider = dynamic_cast<juce::Slider*>(&c))
            states.push_back(slider->getValue());
        else if (auto* box = dynamic_cast<juce::ComboBox*>(&c))
            states.push_back(box->getSelectedId());
        else if (auto* button = dynamic_cast<juce::Button*>(&c))
            states.push_back(button->getToggleState() ? 1.0 : 0.0);
        // Children are walked even below a recognised control, so controls nested inside another
        // one are also captured.
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(root);
    return states;
}

void click(juce::Button& button)
{
    // Runs the handler directly instead of simulating a press; a button with no onClick does
    // nothing.
    if (button.onClick)
        button.onClick();
}

// Parameters that no control of the window follows, looking through every LFO and envelope tab.
std::set<juce::String> unreachedParameters(VelmoranProcessor& processor, VelmoranContent& content)
{
    std::set<juce::String> reached;
    const auto& lfoTabs = content.lfoPanel.tabButtons;
    const auto& envTabs = content.envPanel.selectorButtons;
    // Each pass shows LFO tab `view` and the envelope tab of the same index, clamped to the last
    // one: with two envelope tabs, views 2 and 3 both show the second.
    for (int view = 0; view < 4; ++view)
    {
        click(*lfoTabs[view]);
        click(*envTabs[std::min(view, envTabs.size() - 1)]);
        // Lets the panels follow the tab change before any baseline is taken.
        content.timerCallback();

        for (auto* parameter : processor.getParameters())
        {
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
            // Parameters without an ID are never moved and never reported; one already reached in
            // an earlier view is not tried again.
            if (withId == nullptr || reached.count(withId->paramID) > 0)
                continue;
            const auto before = controlStates(content);
            const float value = parameter->getValue();
            // Moves the normalized value across the midpoint: 0.2 goes to 0.93 and 0.6 goes to
            // 0.07, so a two-state switch flips either way.
            parameter->setValueNotifyingHost(value < 0.5f ? 0.93f : 0.07f);
            content.timerCallback();
            // A change in any control counts, not only in the one meant for this parameter.
            if (controlStates(content) != before)
                reached.insert(withId->paramID);
            // Restores the value and refreshes, so the next parameter's baseline is not left
            // disturbed.
            parameter->setValueNotifyingHost(value);
            content.timerCallback();
        }
    }

    std::set<juce::String> unreached;
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            if (reached.count(withId->paramID) == 0)
                unreached.insert(withId->paramID);
    return unreached;
}
} // namespace

TEST(ControlCoverage, EveryParameterButTheListedOnesHasAControl)
{
    LanguageScope scope(true, false);
    VelmoranProcessor processor;
    VelmoranContent content(processor);
    content.timerCallback();

    const auto unreached = unreachedParameters(processor, content);
    juce::StringArray names;
    for (const auto& id : unreached)
        names.add(id);
    EXPECT_EQ(names.joinIntoString(" "), "") << "parameters without a control";
}

TEST(ControlCoverage, AParameterWhoseControlIsGoneIsFound)
{
    LanguageScope scope(true, false);
    VelmoranProcessor processor;
    VelmoranContent content(processor);
    // Detaching the tempo knob hides it from the walk; expecting exactly "bpm" shows that the
    // search finds a gap and that no other control follows that parameter.
    content.removeChildComponent(&content.tempoKnob);
    content.timerCallback();

    const auto unreached = unreachedParameters(processor, content);
    EXPECT_EQ(unreached, std::set<juce::String> { "bpm" });
    content.addChildComponent(content.tempoKnob);
}
