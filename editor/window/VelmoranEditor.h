#pragma once

#include "HoverTooltips.h"
#include "LanguageButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class VelmoranProcessor;
class VelmoranContent;

// The plug-in window: shows one VelmoranContent, laid out at the design size, through a uniform
// scale, and keeps the language switch in front of it. Tooltips show in the content while the
// mouse moves over the window.
class VelmoranEditor : public juce::AudioProcessorEditor
{
public:
    // The user area of the main display, or nothing when there is no display.
    using DisplayArea = std::function<std::optional<juce::Rectangle<int>>()>;

    explicit VelmoranEditor(VelmoranProcessor& processor);
    // The same with the main display's user area taken from `displayArea`.
    VelmoranEditor(VelmoranProcessor& processor, const DisplayArea& displayArea);
    ~VelmoranEditor() override;

    void resized() override;

    // Deletes the content and builds it anew in the current language.
    void rebuildContent();

    // The main display's user area as JUCE reports it.
    static std::optional<juce::Rectangle<int>> mainDisplayUserArea();
    // The scale a new window opens at: the stored one, else one that fits the display.
    static float initialScale(float storedScale, const std::optional<juce::Rectangle<int>>& userArea);

    static constexpr int designWidth = 1280;
    static constexpr int designHeight = 820;
    static constexpr int minWidth = 704;
    static constexpr int minHeight = 451;
    static constexpr float minInitialScale = 0.55f;
    static constexpr float maxInitialScale = 1.0f;
    static constexpr int displayMarginWidth = 80;
    static constexpr int displayMarginHeight = 150;
    static inline const juce::Rectangle<int> languageButtonBounds { 162, 59, 38, 14 };

    VelmoranProcessor& processor;
    std::unique_ptr<VelmoranContent> content;
    sprak::Knapp languageButton;
    std::unique_ptr<HoverTooltips> tooltips; // in the content, for the whole window

    static constexpr int tooltipDelayMs = 600;
    static constexpr int tooltipHoldMs = 10000; // a tip under a resting mouse

private:
    // Deletes the content and its tooltips.
    void dropContent();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VelmoranEditor)
};

// Switches the language, remembers it in the settings file and has the editor rebuild its
// content on a later turn of the message loop; a rebuild for a closed editor does nothing.
void toggleLanguage(VelmoranEditor& editor);
