#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's colours.
namespace palette
{
inline const juce::Colour background { 0xff121314 };
inline const juce::Colour panel { 0xff1a1c1e };
inline const juce::Colour control { 0xff232527 };
inline const juce::Colour frame { 0xff2c2f32 };
inline const juce::Colour border { 0xff34383b };
inline const juce::Colour dimText { 0xff8b8e91 };
inline const juce::Colour text { 0xffd9d6cf };
inline const juce::Colour stone { 0xffb9b6ae };
inline const juce::Colour orange { 0xffff8a1f };
inline const juce::Colour darkOrange { 0xffc96a16 };
inline const juce::Colour yellow { 0xffe0c14f };
inline const juce::Colour cyan { 0xff4fd1e0 };
inline const juce::Colour macro { 0xffe56b5c };
inline const juce::Colour violet { 0xffb58cf0 };
inline const juce::Colour pointer { 0xfff2efe8 };
} // namespace palette

// The colour of a modulation source's group, by source choice index (0 = none).
juce::Colour sourceGroupColour(int sourceChoice);

// The dark rounded well with a thin frame that the live views draw on.
void drawViewBackground(juce::Graphics& g, float width, float height);

// Graphics::strokePath with the outline built into a path the caller keeps, so that its
// storage is reused from paint to paint. Draws the same pixels.
void strokeReusing(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type, juce::Path& outline);

// The look-and-feel that the editor's content sets on itself.
class VelLnF : public juce::LookAndFeel_V4
{
public:
    VelLnF();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool buttonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    juce::Font getPopupMenuFont() override;

    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float position,
                          float startAngle, float endAngle, juce::Slider&) override;
};
