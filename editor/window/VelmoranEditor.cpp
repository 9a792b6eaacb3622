/*
 * Builds the plug-in window and keeps its contents at one uniform scale. The constructor resolves
 * the language, builds the content and sizes the window from a stored scale or one that fits the
 * display. resized turns the window width into a single transform for the content and language
 * button and stores that scale in the processor. A language toggle schedules a rebuild, which
 * drops the tooltips before the content and then recreates both.
 */
#include "VelmoranEditor.h"

#include "LanguageSetting.h"
#include "TextLookup.h"
#include "VelmoranContent.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

VelmoranEditor::VelmoranEditor(VelmoranProcessor& p) : VelmoranEditor(p, &VelmoranEditor::mainDisplayUserArea) {}

VelmoranEditor::VelmoranEditor(VelmoranProcessor& p, const DisplayArea& displayArea)
    : juce::AudioProcessorEditor(p), processor(p)
{
    resolveLanguage();
    rebuildContent();

    languageButton.activeColour = palette::orange;
    languageButton.onClick = [this] { toggleLanguage(*this); };
    addAndMakeVisible(languageButton);

    const float scale = initialScale(processor.editorScale(), displayArea());

    setResizable(true, true);
    setResizeLimits(minWidth, minHeight, designWidth, designHeight);
    getConstrainer()->setFixedAspectRatio(static_cast<double>(designWidth) / static_cast<double>(designHeight));
    setSize(juce::roundToInt(designWidth * scale), juce::roundToInt(designHeight * scale));
}

VelmoranEditor::~VelmoranEditor()
{
    dropContent();
}

void VelmoranEditor::dropContent()
{
    // The tooltips are built over the content, so they go first.
    tooltips.reset();
    // The pointer is cleared before the content goes, so nothing reaches a half-deleted content.
    std::unique_ptr<VelmoranContent> old(content.release());
    old.reset();
}

std::optional<juce::Rectangle<int>> VelmoranEditor::mainDisplayUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

float VelmoranEditor::initialScale(float storedScale, const std::optional<juce::Rectangle<int>>& userArea)
{
    if (storedScale > 0.0f)
        return storedScale;
    if (!userArea)
        return 1.0f;

    const float fitHeight = static_cast<float>(userArea->getHeight() - displayMarginHeight) / static_cast<float>(designHeight);
    const float fitWidth = static_cast<float>(userArea->getWidth() - displayMarginWidth) / static_cast<float>(designWidth);
    // For a 1366x728 user area: height gives 578/820 ≈ 0.705 and width gives 1286/1280 ≈ 1.005, so
    // the scale is 0.705.
    const float fit = juce::jmin(1.0f, fitHeight, fitWidth);
    return juce::jlimit(minInitialScale, maxInitialScale, fit);
}

void VelmoranEditor::resized()
{
    if (content == nullptr)
        return;

    // Only the width is read, because the fixed aspect ratio makes the height follow; a width of
    // 640 gives 0.5.
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(designWidth);
    const auto transform = juce::AffineTransform::scale(scale);
    content->setTransform(transform);
    languageButton.setTransform(transform);
    // The bounds are in design coordinates, and the transform scales them with the content.
    languageButton.setBounds(languageButtonBounds);
    processor.setEditorScale(scale);
}

void VelmoranEditor::rebuildContent()
{
    dropContent();

    content = std::make_unique<VelmoranContent>(processor);
    translateComponentTree(*content);
    addAndMakeVisible(*content);
    content->setBounds(0, 0, designWidth, designHeight);
    tooltips = std::make_unique<HoverTooltips>(*this, *content, tooltipDelayMs, tooltipHoldMs);

    // The new content was added on top, so the button is raised again.
    languageButton.toFront(false);
    languageButton.repaint();

    // Before the constructor's setSize the width is 0; that later setSize lays things out instead.
    if (getWidth() > 0)
        resized();
}

void toggleLanguage(VelmoranEditor& editor)
{
    // While no language is resolved, the first toggle picks English.
    const bool english = !(languageResolved && englishSelected());
    englishSelected() = english;
    languageResolved = true;
    storeLanguage(english);

    juce::Component::SafePointer<VelmoranEditor> safe(&editor);
    juce::MessageManager::callAsync([safe] {
        if (auto* e = safe.getComponent())
            e->rebuildContent();
    });
}
