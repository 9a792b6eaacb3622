#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a live view last drew or was asked to draw, so that a timer tick repaints the view only
// when what it would draw now differs; likewise what a panel last set its controls for or a
// timer last saw. State needs ==; for a view it holds everything the view draws from its
// sources (the view's size is not part of it: a resize repaints by itself).
template <typename State>
class DrawnState
{
public:
    // Remembers state; true when it differs from the one remembered before, or none was.
    bool update(const State& state)
    {
        if (isKnown && state == last)
            return false;
        last = state;
        isKnown = true;
        return true;
    }

    // Repaints the whole view when state differs from the one remembered; true then.
    bool repaintIfChanged(juce::Component& view, const State& state)
    {
        if (!update(state))
            return false;
        view.repaint();
        return true;
    }

    // True once a state is remembered.
    bool known() const { return isKnown; }

private:
    State last {};
    bool isKnown = false;
};
