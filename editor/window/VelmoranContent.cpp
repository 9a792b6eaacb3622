/*
 * Builds and drives the editor's whole content: the header's sound browser, buttons and macro and
 * tempo knobs, the eight section panels and the about overlay, all placed in fixed design units by
 * resized. Header actions go straight to the processor (loading, randomising, undoing) or resize
 * the parent editor. The 33 ms timer pulls state back: it rebuilds the combo boxes when the
 * processor's load counter changes and repaints route-dependent panels when route values change.
 * It also syncs the undo, size and clock buttons. The look-and-feel is set in the constructor and
 * cleared in the destructor.
 */
#include "VelmoranContent.h"

#include "ChoiceLists.h"
#include "Fonts.h"
#include "ParameterIds.h"
#include "PresetBank.h"
#include "RouteDrop.h"
#include "SoundVariation.h"
#include "TextLookup.h"
#include "VelmoranEditor.h"
#include "VelmoranProcessor.h"

#include <cmath>

namespace
{
constexpr int numCategories = choiceCount<SoundCategory>;
constexpr int timerIntervalMs = 33;
// The steps cycleWindowScale walks through in order; past the last it wraps to the first.
const float windowScales[] = { 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };

// The window's scale: the stored one, or 1 while none is stored.
float windowScaleOf(const VelmoranProcessor& processor)
{
    // A stored scale of zero or less counts as none stored.
    return processor.editorScale() > 0.0f ? processor.editorScale() : 1.0f;
}

// Hash of the route slots' raw values, read once by the caller.
std::int64_t routeHashOf(const RouteParameters::Values& values)
{
    // Each slot folds its three raw values into the running hash. The first two are weighted by
    // 1000003 and 7919, and the third is scaled by 1000 so changes down to a thousandth still move
    // the hash. The previous hash is multiplied by 131, so slot order matters. The loop reads 3 *
    // routeSlotCount values.
    std::uint64_t h = 0; // unsigned, so the arithmetic wraps modulo 2^64
    for (size_t slot = 0; slot < (size_t) routeSlotCount; ++slot)
        h = static_cast<std::uint64_t>(truncatedToInt(values[3 * slot])) * 1000003u
            + static_cast<std::uint64_t>(truncatedToInt(values[3 * slot + 1])) * 7919u
            + static_cast<std::uint64_t>(truncatedToInt(values[3 * slot + 2] * 1000.0f)) + h * 131u;
    return static_cast<std::int64_t>(h);
}

// A sound's name as the header shows it: a random sound's name ("Slumpat BAS") word by word in
// the window's language, a variation's "*" kept after it; any other name as it is.
juce::String shownSoundName(const juce::String& name, SoundKind kind)
{
    if (kind != SoundKind::random)
        return name;
    // Only the trailing stars are set aside. Example: "Slumpat BAS*" gives the words "Slumpat
    // BAS", which are translated one by one and joined with single spaces; substring(11) then adds
    // the "*" back.
    const juce::String words = name.trimCharactersAtEnd("*");
    auto translated = juce::StringArray::fromTokens(words, " ", "");
    for (auto& word : translated)
        word = ::translate(word);
    return translated.joinIntoString(" ") + name.substring(words.length());
}
} // namespace

VelmoranContent::VelmoranContent(VelmoranProcessor& p)
    : processor(p),
      categoryBox(juce::String()),
      soundBox(juce::String()),
      prevButton("<"),
      nextButton(">"),
      kickButton("SPARKA"),
      clockButton("KLOCKA"),
      randomButton(::translate("Slumpa ett helt nytt ljud"), "ALLT"),
      oscPanelA(*this, p, 0),
      oscPanelB(*this, p, 1),
      filterPanel(*this, p),
      rytmPanel(*this, p),
      lfoPanel(*this, p),
      modPanel(*this, p),
      envPanel(*this, p),
      fxPanel(*this, p),
      routes(p.parameterTree())
{
    aboutOverlay.title = "VELMORAN";
    aboutOverlay.subtitle = ::translate("Wavetable-synt · 1000 ljud") + juce::String::fromUTF8(" · v4.1");

    setLookAndFeel(&lnf);
    setUpSoundBrowser();
    setUpHeaderButtons();
    setUpGlobalKnobs();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &oscPanelA, &oscPanelB, &filterPanel, &rytmPanel,
                                                                        &lfoPanel, &modPanel, &envPanel, &fxPanel })
        addAndMakeVisible(c);
    // Added hidden and last, so when shown it lies above the panels; mouseDown also brings it to
    // the front.
    addChildComponent(aboutOverlay);

    setSize(VelmoranEditor::designWidth, VelmoranEditor::designHeight);
    // Fills both boxes before the first tick. lastPresetLoadCount starts at -1, so the first tick
    // refreshes again unless the processor's count is itself -1.
    refreshPresetHeader();
    startTimer(timerIntervalMs);
}

// The bank's sounds by category, and the two menus that choose among them.
void VelmoranContent::setUpSoundBrowser()
{
    const auto& bank = presetBank();
    // assign resets every category's list. Sounds whose category lies outside the range are left
    // out of every list, so no menu offers them.
    categoryPresets.assign(numCategories, {});
    for (size_t i = 0; i < bank.size(); ++i)
        if (juce::isPositiveAndBelow(bank[i].category, numCategories))
            categoryPresets[static_cast<size_t>(bank[i].category)].push_back(static_cast<int>(i));

    for (int c = 0; c < numCategories; ++c)
        categoryBox.addItem(juce::String::fromUTF8(categoryNames[c]), c + 1);

    categoryBox.onChange = [this] { selectCategory(); };
    soundBox.onChange = [this] { selectSound(); };
}

// The header's buttons: stepping, SPARKA, undo, size, clock and ALLT.
void VelmoranContent::setUpHeaderButtons()
{
    prevButton.onClick = [this] { stepPreset(-1); };
    nextButton.onClick = [this] { stepPreset(+1); };
    randomButton.onClick = [this] { rollDice(); };

    kickButton.setTooltip(::translate("SPARKA: ny rörelse (LFO, rytm, modulation) men samma grundljud"));
    kickButton.setColour(juce::TextButton::buttonColourId, palette::darkOrange);
    kickButton.setColour(juce::TextButton::textColourOffId, palette::background);
    kickButton.onClick = [this] { kick(); };

    undoButton.setButtonText(::translate("Ångra"));
    undoButton.onClick = [this] { undo(); };
    // Initial state only; each timer tick sets it again from the processor.
    undoButton.setEnabled(processor.canUndo());

    sizeButton.setTooltip(::translate("Fönstrets storlek. Du kan också dra i hörnet nere till höger"));
    sizeButton.onClick = [this] { cycleWindowScale(); };

    clockButton.setClickingTogglesState(true);
    clockButton.setTooltip(::translate("Kör den interna klockan, så att LFO och rytm rör sig utan värdprogram"));
    clockButton.onClick = [this] { clockButtonClicked(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &categoryBox, &soundBox, &prevButton, &nextButton,
                                                                        &kickButton, &undoButton, &clockButton,
                                                                        &sizeButton, &randomButton })
        addAndMakeVisible(c);
}

// The four macro knobs and the tempo knob.
void VelmoranContent::setUpGlobalKnobs()
{
    // Knobs are labelled 1 to 4 but attach to macro parameter indices 0 to 3.
    for (int n = 1; n <= 4; ++n)
    {
        auto* knob = macroKnobs.add(new Knob());
        addAndMakeVisible(knob);
        knob->attach(processor.parameterTree(), macroParamId(n - 1), "Makro " + juce::String(n));
        knob->slider.setColour(juce::Slider::rotarySliderFillColourId, palette::macro);
    }

    addAndMakeVisible(tempoKnob);
    tempoKnob.attach(processor.parameterTree(), paramId::bpm, "Tempo");
    tempoKnob.slider.setColour(juce::Slider::rotarySliderFillColourId, palette::stone);
}

VelmoranContent::~VelmoranContent()
{
    // The timer stops first, so no tick runs while members are being torn down.
    stopTimer();
    // Clears the look-and-feel before members, lnf among them, are destroyed, so the component no
    // longer refers to it.
    setLookAndFeel(nullptr);
}

void VelmoranContent::refreshPresetHeader()
{
    const auto& bank = presetBank();
    // Clamped so that a current index outside the bank still picks an entry whose category the box
    // can show.
    const int index = juce::jlimit(0, static_cast<int>(bank.size()) - 1, processor.currentPresetIndex());
    const int category = bank[static_cast<size_t>(index)].category;
    categoryBox.setSelectedId(category + 1, juce::dontSendNotification);

    // The sound list is rebuilt on every refresh for the current category only, numbered from 001
    // within that category. Example: a category's third sound at bank index 41 reads "003  " plus
    // its name and has id 42.
    soundBox.clear(juce::dontSendNotification);
    if (juce::isPositiveAndBelow(category, static_cast<int>(categoryPresets.size())))
    {
        int number = 1;
        for (const int presetIndex : categoryPresets[static_cast<size_t>(category)])
        {
            const auto name = juce::String::fromUTF8(bank[static_cast<size_t>(presetIndex)].name);
            // The item chooses its sound itself: the box tells of a choice only when it differs
            // from what it shows, and an edited sound shows its factory sound's item.
            const int id = presetIndex + 1;
            soundBox.getRootMenu()->addItem(juce::PopupMenu::Item(juce::String(number++).paddedLeft('0', 3) + "  " + name)
                                                .setID(id)
                                                .setAction([this, id] { chooseSound(id); }));
        }
    }

    // A varied or random sound is none of the list's items: its name stands in the box.
    const SoundKind kind = processor.currentSoundKind();
    if (kind != SoundKind::factory)
        soundBox.setText(shownSoundName(processor.currentPresetName(), kind), juce::dontSendNotification);
    else
        soundBox.setSelectedId(processor.currentPresetIndex() + 1, juce::dontSendNotification);
}

juce::String VelmoranContent::soundCaption() const
{
    // A random sound is none of the bank's: it shows no number.
    const bool random = processor.currentSoundKind() == SoundKind::random;
    // Random sounds show an en dash in place of the number; otherwise bank index 9 in a bank of
    // 1000 reads "10 / 1000".
    const juce::String number = random ? juce::String::fromUTF8("\xe2\x80\x93") : juce::String(processor.currentPresetIndex() + 1);
    return ::translate("LJUD  ·  ") + number + " / " + juce::String(static_cast<int>(presetBank().size()));
}

void VelmoranContent::selectCategory()
{
    const int id = categoryBox.getSelectedId();
    // Ignores no selection (id 0) and ids past the lists; an empty category loads nothing.
    if (id < 1 || id - 1 >= static_cast<int>(categoryPresets.size()))
        return;
    const auto& presets = categoryPresets[static_cast<size_t>(id - 1)];
    if (presets.empty())
        return;

    const auto& bank = presetBank();
    const int index = juce::jlimit(0, static_cast<int>(bank.size()) - 1, processor.currentPresetIndex());
    // Loads the category's first sound only when the current sound belongs to another category, so
    // choosing the category already shown keeps the sound.
    if (id != bank[static_cast<size_t>(index)].category + 1)
        processor.loadPreset(presets.front());
}

void VelmoranContent::selectSound()
{
    chooseSound(soundBox.getSelectedId());
}

void VelmoranContent::chooseSound(int id)
{
    // Reached from soundBox.onChange and from each item's own action; id 0 means nothing is
    // chosen.
    if (id > 0 && !processor.holdsPreset(id - 1))
        processor.loadPreset(id - 1);
}

void VelmoranContent::stepPreset(int direction)
{
    const int size = static_cast<int>(presetBank().size());
    // Adding size before the modulo keeps the index non-negative when stepping back from 0: (0 +
    // 1000 - 1) % 1000 = 999.
    processor.loadPreset((processor.currentPresetIndex() + size + direction) % size);
}

void VelmoranContent::rollDice()
{
    randomButton.roll();
    repaint();
    randomizeSound(processor, randomVariationSeed());
}

void VelmoranContent::kick()
{
    repaint();
    kickSound(processor, randomVariationSeed());
}

void VelmoranContent::undo()
{
    processor.undo();
}

void VelmoranContent::cycleWindowScale()
{
    // Picks the first step more than 0.01 above the current scale. A scale between steps, such as
    // 0.85 from dragging the corner, goes to 0.9, and 1.0 or more wraps to 0.6.
    const float current = windowScaleOf(processor);
    float next = windowScales[0];
    for (const float scale : windowScales)
        if (scale > current + 0.01f)
        {
            next = scale;
            break;
        }

    // Resizes the editor found above this component, which keeps its design size itself; with no
    // such editor the click does nothing.
    if (auto* editor = findParentComponentOfClass<VelmoranEditor>())
        editor->setSize(juce::roundToInt(VelmoranEditor::designWidth * next),
                        juce::roundToInt(VelmoranEditor::designHeight * next));
}

void VelmoranContent::clockButtonClicked()
{
    processor.setClockRunning(clockButton.getToggleState());
}

void VelmoranContent::mouseDown(const juce::MouseEvent& e)
{
    // Only presses inside the logo area open the about card.
    if (logoArea.contains(e.getPosition()))
    {
        aboutOverlay.setVisible(true);
        aboutOverlay.toFront(false);
    }
}

std::int64_t VelmoranContent::routeHash() const
{
    return routeHashOf(routes.values());
}

bool VelmoranContent::routesChanged()
{
    // The first look counts as a change only when the hash moves from 0; later, any raw change does.
    const bool firstLook = !routeValues.known();
    const auto values = routes.values();
    if (!routeValues.update(values))
        return false;

    const std::int64_t hash = routeHashOf(values);
    // The hash is stored even on the first look, so later ticks compare against it.
    const bool hashMoved = hash != lastModHash;
    lastModHash = hash;
    return hashMoved || !firstLook;
}

void VelmoranContent::timerCallback()
{
    // The refresh is keyed on the processor's load counter rather than the index, so loading the
    // same sound again still rebuilds the header.
    const int loadCount = processor.loadCount();
    if (loadCount != lastPresetLoadCount)
    {
        lastPresetLoadCount = loadCount;
        refreshPresetHeader();
        repaint();
    }

    if (routesChanged())
    {
        // Only these four panels repaint on a route change; the others are handled by their own
        // refresh below.
        oscPanelA.repaint();
        oscPanelB.repaint();
        filterPanel.repaint();
        fxPanel.repaint();
    }

    // Every panel except fxPanel gets refresh on each tick.
    for (Panel* panel : { static_cast<Panel*>(&oscPanelA), static_cast<Panel*>(&oscPanelB),
                          static_cast<Panel*>(&filterPanel), static_cast<Panel*>(&rytmPanel),
                          static_cast<Panel*>(&lfoPanel), static_cast<Panel*>(&modPanel),
                          static_cast<Panel*>(&envPanel) })
        panel->refresh();

    undoButton.setEnabled(processor.canUndo());

    // The button text is rebuilt only when the rounded percentage changes; shownScalePercent
    // starts at -1, so the first tick always sets it.
    const int scalePercent = juce::roundToInt(windowScaleOf(processor) * 100.0f);
    if (scalePercent != shownScalePercent)
    {
        shownScalePercent = scalePercent;
        sizeButton.setButtonText(juce::String(scalePercent) + " %");
    }

    const bool running = processor.isClockRunning();
    // While the host plays, the button is left as it stands. Otherwise it follows the processor's
    // clock state, and dontSendNotification keeps this from running onClick and writing the state
    // back.
    if (!processor.isHostPlaying() && running != clockButton.getToggleState())
        clockButton.setToggleState(running, juce::dontSendNotification);
}

void VelmoranContent::paint(juce::Graphics& g)
{
    g.fillAll(palette::background);

    // Texts, fonts and captions are built only when the repainted region reaches them: a view
    // repainting inside a panel repaints this far too.
    if (g.clipRegionIntersects(logoArea))
        paintLogo(g);

    // The text comes as a callable, so soundCaption builds its string only when the 12-unit strip
    // above the box lies in the clip.
    const auto caption = [&g](const juce::Component& box, auto text) {
        const juce::Rectangle<int> area(box.getX(), box.getY() - 14, box.getWidth(), 12);
        if (!g.clipRegionIntersects(area))
            return;
        g.setColour(palette::dimText);
        g.setFont(editorFont(9.5f, false));
        g.drawText(text(), area, juce::Justification::centredLeft, true);
    };
    caption(categoryBox, [] { return ::translate("KATEGORI"); });
    caption(soundBox, [this] { return soundCaption(); });
}

void VelmoranContent::paintLogo(juce::Graphics& g)
{
    g.setColour(palette::orange);
    g.setFont(editorFont(34.0f, true, 0.82f));
    // The name takes the logo area minus its bottom 16 units, never below zero height; the line
    // beneath takes at most those 16 units.
    g.drawText("VELMORAN", logoArea.withHeight(juce::jmax(0, logoArea.getHeight() - 16)),
               juce::Justification::centredLeft, true);

    const int studioHeight = juce::jmin(16, logoArea.getHeight());
    g.setFont(editorFont(10.0f, false));
    g.drawText(juce::String::fromUTF8("GLIMTVERKET  ·  WAVETABLE"),
               logoArea.withTop(logoArea.getBottom() - studioHeight), juce::Justification::centredLeft, true);
}

void VelmoranContent::resized()
{
    // All sizes are design units: a 12-unit margin all round, then a 62-unit header cut from the
    // left in order.
    auto inner = getLocalBounds().reduced(12);
    auto header = inner.removeFromTop(62);

    logoArea = header.removeFromLeft(190);
    header.removeFromLeft(10);

    const auto place = [&header](juce::Component& c, int width, int gapAfter) {
        const auto cell = header.removeFromLeft(width);
        // The y is fixed in content coordinates. With the 12-unit margin, the 28-unit cells fill
        // the header's lower part, from 34 to 62, whatever each cell's own y.
        c.setBounds(cell.getX(), 34, cell.getWidth(), 28);
        header.removeFromLeft(gapAfter);
    };
    place(categoryBox, 110, 6);
    place(soundBox, 230, 4);
    place(prevButton, 28, 3);
    place(nextButton, 28, 12);
    place(randomButton, 86, 6);
    place(kickButton, 92, 6);
    place(undoButton, 64, 14);

    for (auto* knob : macroKnobs)
        knob->setBounds(header.removeFromLeft(56));
    header.removeFromLeft(4);
    tempoKnob.setBounds(header.removeFromLeft(56));

    const int controlsX = tempoKnob.getRight() + 2;
    // The clock and size buttons stack in a column two units right of the tempo knob, at fixed
    // heights outside the header's left-to-right run.
    clockButton.setBounds(controlsX, 16, 72, 26);
    sizeButton.setBounds(controlsX, 46, 72, 22);

    inner.removeFromTop(8);
    auto row1 = inner.removeFromTop(300);
    // In the first row, 444 + 8 + 444 + 8 units go to the oscillators and gaps, and the filter
    // panel takes whatever width remains.
    oscPanelA.setBounds(row1.removeFromLeft(444));
    row1.removeFromLeft(8);
    oscPanelB.setBounds(row1.removeFromLeft(444));
    row1.removeFromLeft(8);
    filterPanel.setBounds(row1);

    inner.removeFromTop(8);
    auto row2 = inner.removeFromTop(170);
    rytmPanel.setBounds(row2.removeFromLeft(720));
    row2.removeFromLeft(8);
    lfoPanel.setBounds(row2);

    inner.removeFromTop(8);
    auto row3 = inner;
    // The last row takes all the remaining height: 640 and 330 units with 8-unit gaps, and the
    // rest goes to the effects panel.
    modPanel.setBounds(row3.removeFromLeft(640));
    row3.removeFromLeft(8);
    envPanel.setBounds(row3.removeFromLeft(330));
    row3.removeFromLeft(8);
    fxPanel.setBounds(row3);

    // The overlay covers the whole content, so while visible its dimmed layer receives every
    // press.
    aboutOverlay.setBounds(getLocalBounds());
}
