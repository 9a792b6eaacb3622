#pragma once

#include "BareProcessor.h"
#include "MessageLoop.h"
#include "TextLookup.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Runs the message loop until every message posted so far has been handled: the queue is
// first in, first out, so a marker posted now runs after all of them.
inline bool pumpPendingMessages()
{
    auto handled = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([handled] { *handled = true; });
    return pumpMessagesUntil([handled] { return *handled; });
}

// Counts the repaints a component asks for; installed as its cached image, which the
// component owns. Painting goes through to the component as usual.
struct RepaintSpy : juce::CachedComponentImage
{
    explicit RepaintSpy(juce::Component& c) : owner(c) {}

    static RepaintSpy& on(juce::Component& component)
    {
        auto* spy = new RepaintSpy(component);
        component.setCachedComponentImage(spy);
        spy->clear(); // installing it repaints once
        return *spy;
    }

    void paint(juce::Graphics& g) override { owner.paintEntireComponent(g, false); }
    bool invalidateAll() override
    {
        ++repaints;
        areas.push_back(owner.getLocalBounds());
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        ++repaints;
        areas.push_back(area);
        return false;
    }
    void releaseResources() override {}

    // True when a repaint asked for since the last clear() covered the whole of an area.
    bool covered(juce::Rectangle<int> area) const
    {
        for (const auto& a : areas)
            if (a.contains(area))
                return true;
        return false;
    }
    void clear()
    {
        repaints = 0;
        areas.clear();
    }

    juce::Component& owner;
    int repaints = 0;
    std::vector<juce::Rectangle<int>> areas; // partial repaints
};


// Feeds mouse input to a peer the way the windowing system would; positions are the peer's.
struct MouseFeed
{
    explicit MouseFeed(juce::ComponentPeer& p) : peer(p) {}

    void send(juce::Point<float> position, bool buttonDown)
    {
        time += 20;
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position,
                              buttonDown ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                         : juce::ModifierKeys(),
                              juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// A processor that only owns a parameter tree: a few plain parameters and the sixteen
// route slots, shaped like the instrument's own.
class TreeProcessor : public BareProcessor
{
public:
    TreeProcessor() : TreeProcessor(makeLayout()) {}
    explicit TreeProcessor(juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : parameters(*this, nullptr, "PARAMS", std::move(layout))
    {
    }

    static juce::StringArray sourceChoices()
    {
        juce::StringArray names { "-" };
        for (int i = 1; i <= 18; ++i)
            names.add("S" + juce::String(i));
        return names;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID { "level", 1 }, "Level", juce::NormalisableRange<float>(0.0f, 1.0f, 0.01f), 0.8f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                [](float v, int) { return juce::String(juce::roundToInt(v * 100.0f)) + " %"; })));
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID { "pan", 1 }, "Pan", juce::NormalisableRange<float>(-1.0f, 1.0f, 0.01f), 0.0f));
        layout.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID { "steps", 1 }, "Steps", 1, 16, 8));

        juce::StringArray destinations;
        for (int i = 0; i < 16; ++i)
            destinations.add("D" + juce::String(i));
        for (int n = 1; n <= 16; ++n)
        {
            const juce::String slot = "m" + juce::String(n);
            layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { slot + "Src", 1 }, slot + " Src",
                                                                    sourceChoices(), 0));
            layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { slot + "Dst", 1 }, slot + " Dst",
                                                                    destinations, 10));
            layout.add(std::make_unique<juce::AudioParameterFloat>(
                juce::ParameterID { slot + "Amt", 1 }, slot + " Amt", juce::NormalisableRange<float>(-1.0f, 1.0f, 0.01f),
                0.0f));
        }
        return layout;
    }

    // Sets a parameter to a plain value the way the editor's writes do.
    void set(const juce::String& id, float plain)
    {
        auto* p = parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    float get(const juce::String& id) const { return parameters.getRawParameterValue(id)->load(); }

    juce::AudioProcessorValueTreeState parameters;
};

// Sets the two language flags for one test and puts the start-up state back afterwards.
struct LanguageScope
{
    LanguageScope(bool resolved, bool english)
    {
        languageResolved = resolved;
        englishSelected() = english;
    }
    ~LanguageScope()
    {
        languageResolved = false;
        englishSelected() = false;
    }
};

// A mouse event on a component, as JUCE would deliver it.
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                   juce::Point<float> downPosition, bool dragged = false, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                            downPosition, now, clicks, dragged);
}

// Paints a component into an opaque image over a known background.
inline juce::Image renderComponent(juce::Component& component, juce::Colour background = juce::Colours::black)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    g.fillAll(background);
    component.paintEntireComponent(g, true);
    return image;
}

// Whether two images are the same size with the same pixels.
inline bool sameImage(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// Pixels of an image that differ from a colour.
inline int pixelsNotOf(const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getARGB() != colour.getARGB())
                ++count;
    return count;
}

// Pixels of an image close to a colour (antialiased edges aside).
inline int pixelsNear(const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {}, int tolerance = 12)
{
    if (area.isEmpty())
        area = image.getBounds();
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            if (std::abs(p.getRed() - colour.getRed()) <= tolerance && std::abs(p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs(p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}
