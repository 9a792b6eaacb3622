# JUCE 7.0.5's Linux window runs a timer at the display's refresh rate (100 Hz when the display
# names none, as Xvfb does) for as long as it exists: each tick hands the repaints collected
# since the last one to the screen and calls the window's vblank listeners. In an editor where
# nothing moves it wakes the message thread that often for nothing. The instrument's code is
# built from a copy of Debian's juce_gui_basics in which the timer rests once nothing waits for
# it (no region to repaint, no paint under way, the back buffer released three seconds after its
# last use, no vblank listener), and the next repaint wakes it. Every repaint still reaches the
# screen on a tick. A vblank listener added while the timer rests is called from the next
# repaint on; the editor has none. Only the instrument's shared code (the plug-in, the standalone
# and what links them) gets the copy; the hosts built here for tests and benchmarks keep Debian's.

set(velmoran_gui_root ${CMAKE_BINARY_DIR}/juce_gui)
set(velmoran_gui ${velmoran_gui_root}/juce_gui_basics)
set(velmoran_peer_path native/juce_linux_Windowing.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/JucePatching.cmake)
velmoran_copy_juce_module(${velmoran_gui_root} juce_gui_basics ${velmoran_peer_path} velmoran_peer)

# A repaint wakes the resting timer.
velmoran_patch_text(velmoran_peer juce_linux_Windowing.cpp
    "repainter->repaint \\(area\\.getIntersection \\(bounds\\.withZeroOrigin\\(\\)\\)\\);"
    "{ repainter->repaint (area.getIntersection (bounds.withZeroOrigin())); wakeVBlankTimer(); }")
velmoran_patch_text(velmoran_peer juce_linux_Windowing.cpp
    "([\r\n]+)( *)void updateVBlankTimer\\(\\)"
    "\\1\\2void wakeVBlankTimer()\n\\2{\n\\2    if (! vBlankManager.isTimerRunning())\n\\2        updateVBlankTimer();\n\\2}\n\n\\2void updateVBlankTimer()")

# A tick that leaves nothing waiting lets the timer rest.
velmoran_patch_text(velmoran_peer juce_linux_Windowing.cpp
    "repainter->dispatchDeferredRepaints\\(\\);"
    "{ repainter->dispatchDeferredRepaints(); if (repainter->isIdle() && vBlankListeners.isEmpty()) vBlankManager.stopTimer(); }")
velmoran_patch_text(velmoran_peer juce_linux_Windowing.cpp
    "([\r\n]+)( *)void repaint \\(Rectangle<int> area\\)"
    "\\1\\2bool isIdle() const\n\\2{\n\\2    return regionsNeedingRepaint.isEmpty() && image.isNull()\n\\2        && XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) == 0;\n\\2}\n\n\\2void repaint (Rectangle<int> area)")

velmoran_juce_fix_applies("the resting vblank timer of the editor's window"
                          VELMORAN_JUCE_HAS_RESTING_VBLANK velmoran_gui_applies)
if(NOT velmoran_gui_applies)
    return()
endif()

velmoran_write_juce_file(${velmoran_gui_root} juce_gui_basics ${velmoran_peer_path} "${velmoran_peer}")

# The copy's sources go to the targets with VELMORAN_RESTING_VBLANK set, Debian's to every other.
velmoran_use_juce_copy(juce_gui_basics ${velmoran_gui} VELMORAN_RESTING_VBLANK)
