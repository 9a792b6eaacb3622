/*
 * Builds one row of controls for each rhythm lane, plus a right-hand column holding the magi knob
 * and the die button. Each row has a source tile, an on switch bound to the lane's on parameter, a
 * lane view, bar fields for steps, hits, rotation and decay, and a rate combo box. layout places
 * the rows and the column at fixed pixel sizes. paintOverChildren writes captions above the first
 * row. refresh and newMagic pass work on to the lane views and to rollNewMagic.
 */
#include "RytmPanel.h"

#include "ChoiceLists.h"
#include "Choices.h"
#include "Fonts.h"
#include "ParameterIds.h"
#include "ParameterTable.h"
#include "SoundVariation.h"
#include "TextLookup.h"
#include "VelmoranLookAndFeel.h"
#include "VelmoranProcessor.h"

namespace
{
// Column widths of a lane row, left to right: tile, gap, switch, gap, view, gap, steps, hits,
// rotation, rate, decay.
constexpr int rowColumns[] = { 62, 4, 24, 2, 200, 8, 56, 56, 56, 66, 76 };
} // namespace

RytmPanel::RytmPanel(juce::Component& contentComponent, VelmoranProcessor& proc)
    : Panel(contentComponent, proc, "FILTERRYTM", rhythmSection, 34),
      magiKnob(proc, -1),
      newMagicButton(::translate("Ny magi: slumpar magi och rotation"), {})
{
    auto& parameters = processor.parameterTree();
    for (int lane = 0; lane < laneCount; ++lane)
    {
        // The tile's source is lane1 offset by the lane index, so the lane sources must follow one
        // another in modSource order.
        addAndMakeVisible(laneTiles.add(new SourceTile(modSource::lane1 + lane)));

        auto* onButton = laneOnButtons.add(new juce::ToggleButton());
        addAndMakeVisible(onButton);
        laneOnAttachments.add(new ButtonAttachment(parameters, laneParamId(lane, LaneParam::on), *onButton));

        addAndMakeVisible(laneViews.add(new LaneView(processor, lane)));

        // Pairs each bar-field array with the lane parameter it edits, so the loop below builds
        // all four fields of a lane the same way.
        const std::pair<juce::OwnedArray<BarField>*, LaneParam> fields[] = {
            { &stepsFields, LaneParam::steps }, { &hitsFields, LaneParam::hits }, { &rotFields, LaneParam::rot },
            { &decayFields, LaneParam::decay }
        };
        for (const auto& [array, member] : fields)
        {
            auto* field = array->add(new BarField());
            addAndMakeVisible(field);
            // The fields get no caption of their own; paintOverChildren draws one shared caption
            // per column above the first row.
            field->attach(parameters, laneParamId(lane, member), juce::String());
        }

        auto* rateBox = rateBoxes.add(new juce::ComboBox());
        addAndMakeVisible(rateBox);
        // Item IDs start at 1 because ID 0 means no selection; the attachment maps choice index i
        // to item ID i + 1, so this list must follow the parameter's choice order.
        rateBox->addItemList(laneRateNames(), 1);
        rateAttachments.add(new ComboBoxAttachment(parameters, laneParamId(lane, LaneParam::rate), *rateBox));
    }

    addAndMakeVisible(magiKnob);
    magiKnob.attach(parameters, paramId::magi, "MAGI");
    magiKnob.slider.setColour(juce::Slider::rotarySliderFillColourId, palette::yellow);
    magiKnob.slider.setTooltip(::translate("Magi: mönstret roterar och byter slag olika i varje takt"));

    addAndMakeVisible(newMagicButton);
    // The lambda captures this; the button is a member, so it cannot outlive the panel it calls.
    newMagicButton.onClick = [this] { newMagic(); };
}

RytmPanel::~RytmPanel() = default;

void RytmPanel::refresh()
{
    for (auto* view : laneViews)
        view->repaintIfChanged();
}

// Example: a 700 x 200 area gives a 90-wide column and 610 for the rows, which is exactly the sum
// of rowColumns. The knob is 84 tall, and the die sits at y + 84 + (30 - 26) / 2 = y + 86.
void RytmPanel::layout(juce::Rectangle<int> area)
{
    const int areaHeight = area.getHeight();
    const int columnWidth = juce::jmin(90, area.getWidth());
    const int rowsWidth = area.getWidth() - columnWidth;
    const int knobHeight = juce::jmin(84, areaHeight);
    const int columnX = area.getX() + rowsWidth;
    magiKnob.setBounds(columnX, area.getY(), columnWidth, knobHeight);
    const int dieY = area.getY() + knobHeight + (juce::jmin(30, areaHeight - knobHeight) - 26) / 2;
    newMagicButton.setBounds(columnX + (columnWidth - 26) / 2, dieY, 26, 26);

    // Indices into rowColumns; the odd indices 1, 3 and 5 are gaps and hold no control.
    enum { tile = 0, onSwitch = 2, view = 4, steps = 6, hits = 7, rot = 8, rate = 9, decay = 10 };

    auto rows = area.withWidth(rowsWidth);
    for (int lane = 0; lane < laneCount; ++lane)
    {
        // Each lane takes 40 px and is followed by a 2 px gap.
        auto row = rows.removeFromTop(40);
        rows.removeFromTop(2);
        juce::Rectangle<int> cells[std::size(rowColumns)];
        // removeFromLeft never takes more than remains, so in a narrow area the rightmost cells
        // come out zero wide instead of overlapping.
        for (size_t i = 0; i < std::size(rowColumns); ++i)
            cells[i] = row.removeFromLeft(rowColumns[i]);
        // Every control of a row is centred on the row's middle.
        const int c = row.getY() + (row.getHeight() - 26) / 2;

        // The inset trims both sides, and a control shorter than 26 px is centred in the band: a
        // height of 22 sits 2 px down, a height of 24 sits 1 px down.
        const auto place = [&](juce::Component& control, int column, int inset, int height) {
            const auto cell = cells[column];
            control.setBounds(cell.getX() + inset, c + (26 - height) / 2, juce::jmax(0, cell.getWidth() - 2 * inset),
                              height);
        };
        place(*laneTiles[lane], tile, 0, 26);
        place(*laneOnButtons[lane], onSwitch, 0, 26);
        place(*laneViews[lane], view, 0, 26);
        place(*stepsFields[lane], steps, 2, 22);
        place(*hitsFields[lane], hits, 2, 22);
        place(*rotFields[lane], rot, 2, 22);
        place(*decayFields[lane], decay, 2, 22);
        place(*rateBoxes[lane], rate, 2, 24);
    }
}

// Each caption uses its control's x and width, so it follows the layout. It is drawn at y 18 and
// 12 px tall, over the children so they cannot hide it. The text goes through translate on every
// paint.
void RytmPanel::paintOverChildren(juce::Graphics& g)
{
    g.setColour(palette::dimText);
    g.setFont(editorFont(9.5f, false));
    const std::pair<juce::Component*, const char*> captions[] = {
        { laneViews[0], "slag i mönstret" }, { stepsFields[0], "Steg" }, { hitsFields[0], "Slag" },
        { rotFields[0], "Rotation" },        { rateBoxes[0], "Takt" },   { decayFields[0], "Decay" },
    };
    for (const auto& [control, text] : captions)
        g.drawText(::translate(text), control->getX(), 18, control->getWidth(), 12, juce::Justification::centred, true);
}

void RytmPanel::newMagic()
{
    auto& random = juce::Random::getSystemRandom();
    // The face shown is 1 to 6 and only changes the picture; the parameters change in
    // rollNewMagic, which uses the same random source.
    newMagicButton.face = random.nextInt(6) + 1;
    newMagicButton.repaint();
    rollNewMagic(processor, random);
}
