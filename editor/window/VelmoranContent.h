#pragma once

#include "AboutOverlay.h"
#include "DiceButton.h"
#include "DrawnState.h"
#include "EnvPanel.h"
#include "FilterPanel.h"
#include "FxPanel.h"
#include "Knob.h"
#include "LfoPanel.h"
#include "ModPanel.h"
#include "OscPanel.h"
#include "RytmPanel.h"
#include "RouteParameters.h"
#include "VelmoranLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class VelmoranProcessor;

// Everything the editor window shows, always laid out at 1280 x 820 design units: the header
// with the sound browser and the global controls, the eight section panels and the about card.
// Its 33 ms timer keeps the header and the panels in step with the processor.
class VelmoranContent : public juce::Component, public juce::DragAndDropContainer, public juce::Timer
{
public:
    explicit VelmoranContent(VelmoranProcessor& processor);
    ~VelmoranContent() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Brings both combo boxes in line with the processor's current sound.
    void refreshPresetHeader();
    // The caption painted above the sound box: "LJUD  ·  " and the sound's number in the bank.
    juce::String soundCaption() const;

    // Header actions.
    void selectCategory();
    void selectSound();
    // Loads factory sound id - 1 unless it plays unaltered.
    void chooseSound(int id);
    void stepPreset(int direction);
    void rollDice();
    void kick();
    void undo();
    void cycleWindowScale();
    void clockButtonClicked();

    // Hash of the sixteen route slots' raw values; a missing parameter reads 0.
    std::int64_t routeHash() const;
    // The route watch of a tick: true, with the hash taken again, when any slot's raw value
    // differs from the last tick's; false without hashing when none does.
    bool routesChanged();

    VelmoranProcessor& processor;
    VelLnF lnf;
    juce::ComboBox categoryBox;
    juce::ComboBox soundBox;
    juce::TextButton prevButton;
    juce::TextButton nextButton;
    juce::TextButton kickButton;
    juce::TextButton undoButton;
    juce::TextButton clockButton;
    juce::TextButton sizeButton;
    DiceButton randomButton;
    std::vector<std::vector<int>> categoryPresets;
    juce::OwnedArray<Knob> macroKnobs;
    Knob tempoKnob;
    OscPanel oscPanelA;
    OscPanel oscPanelB;
    FilterPanel filterPanel;
    RytmPanel rytmPanel;
    LfoPanel lfoPanel;
    ModPanel modPanel;
    EnvPanel envPanel;
    FxPanel fxPanel;
    AboutOverlay aboutOverlay;
    juce::Rectangle<int> logoArea;
    int lastPresetLoadCount = -1;
    std::int64_t lastModHash = 0;
    int shownScalePercent = -1; // of the size button's text

private:
    void setUpSoundBrowser();
    void setUpHeaderButtons();
    void setUpGlobalKnobs();
    void paintLogo(juce::Graphics&);

    const RouteParameters routes;
    DrawnState<RouteParameters::Values> routeValues; // of the last tick

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoranContent)
};
