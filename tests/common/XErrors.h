#pragma once

// JUCE installs an X error handler only in standalone programs; without one, Xlib ends the
// process on the first error a bare X server reports (for example a missing window-manager atom).
void ignoreXErrors();
