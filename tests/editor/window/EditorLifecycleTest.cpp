/*
 * Checks that an editor can be opened and closed repeatedly while a second thread renders audio
 * from the same processor. The audio thread loops over processBlock with a rotating note pattern
 * until told to stop, and shares only atomics with the message thread. On each of fifty rounds the
 * message thread opens a window, waits for at least one rendered block, fires one of five actions
 * and closes the window the way plug-in wrappers do. At the end the desktop window count must be
 * back to its start, every sample must have been finite and the language globals are reset.
 */
#include "EditorTestSupport.h"
#include "LanguageSetting.h"
#include "VelmoranContent.h"
#include "VelmoranEditor.h"
#include "VelmoranProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// A host opens and closes the window many times while its audio thread keeps playing notes.
TEST(EditorLifecycle, OpenAndCloseWhileAudioRenders)
{
    storeLanguage(false);
    VelmoranProcessor processor;
    processor.prepareToPlay(48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        for (int n = 0; !stop; ++n)
        {
            midi.clear();
            // A new note every 20 blocks, from 40 up to 69 and then wrapping; it starts at sample
            // 3 of block 0 of its group and ends in block 12, leaving 8 silent blocks.
            const int note = 40 + (n / 20) % 30;
            if (n % 20 == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.8f), 3);
            if (n % 20 == 12)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
            processor.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite(buffer.getSample(ch, i)))
                        finite = false;
            ++blocks;
            // Paces the render loop so the thread does not spin flat out against the message
            // thread.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();
    for (int i = 0; i < 50; ++i)
    {
        auto* editor = dynamic_cast<VelmoranEditor*>(processor.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        // The audio thread renders at least one block while each window is open.
        const int rendered = blocks;
        // Takes a block count, then pumps messages until the audio thread has moved past it.
        EXPECT_TRUE(pumpMessagesUntil([&] { return blocks > rendered; }));

        switch (i % 5)
        {
            case 0: editor->content->randomButton.onClick(); break;
            case 1: editor->content->kickButton.onClick(); break;
            // No pumping follows this case, so the window is deleted while its rebuild is still
            // pending.
            case 2: toggleLanguage(*editor); break; // closed before the rebuild runs
            case 3: editor->content->nextButton.onClick(); break;
            default: editor->content->sizeButton.onClick(); break;
        }
        if (i % 5 != 2)
            pumpMessages(40);

        // As the plug-in wrappers close a window.
        processor.editorBeingDeleted(editor);
        delete editor;
        EXPECT_EQ(processor.getActiveEditor(), nullptr);
    }
    // Drains messages posted by the deleted windows while audio is still running.
    pumpPendingMessages();

    stop = true;
    audio.join();
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    EXPECT_GE(blocks.load(), 50);
    EXPECT_TRUE(finite);
    languageResolved = false;
    englishSelected() = false;
}
