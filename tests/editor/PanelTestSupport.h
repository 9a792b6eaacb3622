#pragma once

#include "BarField.h"
#include "EditorTestSupport.h"
#include "Knob.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <functional>

// The plain value a parameter-bound control shows: a knob's or bar's value, a list's item
// index, a switch's 0 or 1.
inline double shownValue(juce::Component& control)
{
    if (auto* knob = dynamic_cast<Knob*>(&control))
        return knob->slider.getValue();
    if (auto* bar = dynamic_cast<BarField*>(&control))
        return bar->slider.getValue();
    if (auto* box = dynamic_cast<juce::ComboBox*>(&control))
        return box->getSelectedItemIndex();
    if (auto* button = dynamic_cast<juce::Button*>(&control))
        return button->getToggleState() ? 1.0 : 0.0;
    ADD_FAILURE() << "not a bound control";
    return -1.0;
}

// Moves a control to a plain value the way its user would end up there: turns the knob or
// bar, picks the list item, clicks the switch.
inline void moveControl(juce::Component& control, double value)
{
    if (auto* knob = dynamic_cast<Knob*>(&control))
        knob->slider.setValue(value, juce::sendNotificationSync);
    else if (auto* bar = dynamic_cast<BarField*>(&control))
        bar->slider.setValue(value, juce::sendNotificationSync);
    else if (auto* box = dynamic_cast<juce::ComboBox*>(&control))
        box->setSelectedItemIndex((int) value, juce::sendNotificationSync);
    else if (auto* button = dynamic_cast<juce::Button*>(&control))
    {
        if (button->getToggleState() != (value > 0.5))
        {
            button->triggerClick();
            EXPECT_TRUE(pumpMessagesUntil([&] { return button->getToggleState() == (value > 0.5); }))
                << "the click was not handled";
        }
    }
    else
        ADD_FAILURE() << "not a bound control";
}

// For one control bound to a parameter: a value set through the processor shows on the control
// after the panel's poll, and moving the control sets the parameter.
inline void expectBoundBothWays(VelmoranProcessor& processor, const std::function<void()>& poll,
                                juce::Component& control, const juce::String& id)
{
    SCOPED_TRACE(id.toStdString());
    auto* parameter = processor.parameterTree().getParameter(id);
    ASSERT_NE(parameter, nullptr);
    const auto plainAt = [parameter](float proportion) {
        return parameter->getNormalisableRange().snapToLegalValue(parameter->convertFrom0to1(proportion));
    };
    const float fromHost = plainAt(0.3f);
    const float fromUser = plainAt(0.8f);
    ASSERT_NE(fromHost, fromUser);
    const double tolerance = 1e-4 * juce::jmax(1.0f, std::abs(fromUser));

    processor.setParameterValue(id, fromHost);
    poll();
    EXPECT_NEAR(shownValue(control), fromHost, tolerance) << "control does not follow the parameter";

    moveControl(control, fromUser);
    EXPECT_NEAR(processor.getParameterRaw(id), fromUser, tolerance) << "parameter does not follow the control";
}
