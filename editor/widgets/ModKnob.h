#pragma once

#include "Knob.h"
#include "RouteParameters.h"

#include <array>
#include <functional>

class VelmoranProcessor;

// One modulation route drawn around a knob: an arc from the knob's position to where the
// route moves it, ending in a dot at tipAngle. Angles are JUCE's, clockwise from twelve o'clock.
struct ModRing
{
    float radius = 0.0f;
    float fromAngle = 0.0f;
    float toAngle = 0.0f;
    float tipAngle = 0.0f;
    int sourceChoice = 0;
};

// The rings of a knob, at most one per route slot; kept in place, so that painting allocates none.
class ModRings
{
public:
    void clear() { count = 0; }
    void add(const ModRing& ring) { rings[(size_t) count++] = ring; }
    size_t size() const { return (size_t) count; }
    bool empty() const { return count == 0; }
    const ModRing& operator[](size_t i) const { return rings[i]; }
    const ModRing* begin() const { return rings.data(); }
    const ModRing* end() const { return rings.data() + count; }

private:
    std::array<ModRing, routeSlotCount> rings {};
    int count = 0;
};

// The rings of every route slot aimed at a destination, for a knob at position 0-1 whose
// rotary area is areaSize across. The first three rings step inwards; later ones share the third.
void modRingsFor(const RouteParameters& routes, int destination, float knobPosition, float areaSize, ModRings& rings);

// A knob that is also a modulation destination: source tiles can be dropped on it, and it
// shows one ring for every route that reaches its destination.
class ModKnob : public Knob, public juce::DragAndDropTarget
{
public:
    // destination: 0-15, or -1 for a knob that is no modulation target.
    ModKnob(VelmoranProcessor& processor, int destination);
    ModKnob(juce::AudioProcessorValueTreeState& parameters, int destination);
    ~ModKnob() override;

    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails&) override;

    // Called with the dropped tile's source index (0-17) and this knob's destination. On a knob
    // built on the processor it adds a route through addRouteForDrop unless the owner sets
    // another handler; on one built on a bare parameter tree it is empty.
    std::function<void(int sourceIndex, int destination)> onSourceDropped;

    juce::AudioProcessorValueTreeState& parameters;
    const int destination;
    bool dragHover = false;

private:
    // The route slots, looked up once for a knob that is a destination.
    const RouteParameters routes;
    // Reused by every paint.
    ModRings rings;
    juce::Path arc;
    juce::Path stroke;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModKnob)
};
