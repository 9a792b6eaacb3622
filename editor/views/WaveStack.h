#pragma once

#include "Wavetable.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Geometry of the wave view's receding stack of frames, for a view of a given size: the inner
// area starts at (8, 6); frame 0 sits at its top right, frame 31 at its bottom left.
struct WaveStackGeometry
{
    float innerWidth = 0.0f;
    float innerHeight = 0.0f;
    float dx = 0.0f; // horizontal travel of the stack
    float dy = 0.0f; // vertical travel of the stack
    float frameWidth = 0.0f;
    float frameHeight = 0.0f;

    static WaveStackGeometry forView(float viewWidth, float viewHeight);
};

constexpr int waveFramePointCount = 129;
using WaveFramePoints = std::array<juce::Point<float>, waveFramePointCount>;

// The outline of the table morphed to m (0-1) as the view draws it: frames 31 m and the next,
// read at the full-band level and blended, 129 points over one closed cycle, shifted along the
// stack by m.
void computeWaveFramePoints(const Wavetable& table, float morph, const WaveStackGeometry& geometry,
                            WaveFramePoints& points);

// The table the view shows for a raw "Table" value: truncated and kept inside the bank
// (-1 for an empty bank).
int waveViewTableIndex(float rawTable, int bankSize);

// The view's caption: the table's name (empty beyond the list), two spaces, the position in
// percent rounded half to even, " %".
juce::String waveViewCaption(int tableIndex, float position);
