#include "ParameterLayout.h"
#include "ChoiceLists.h"
#include "Choices.h"

namespace
{
using Range = juce::NormalisableRange<float>;

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

Range linear(float start, float end, float step = 0.0f)
{
    return Range(start, end, step, 1.0f, false);
}

void addOscillator(ParameterLayout& layout, int osc)
{
    const juce::String prefix = osc == 0 ? "Osc A " : "Osc B ";
    auto id = [osc](const char* suffix) { return oscParamId(osc, suffix); };
    auto name = [&prefix](const char* word) { return prefix + utf8(word); };

    addBoolParameter(layout, id("On"), name("på"), true);
    addChoiceParameter(layout, id("Table"), name("tabell"), wavetableNames(), 0);
    addFloatParameter(layout, id("Pos"), name("position"), linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    addChoiceParameter(layout, id("Warp"), name("varp"), warpModeNames(), 0);
    addFloatParameter(layout, id("WarpAmt"), name("varp-mängd"), linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, id("Oct"), name("oktav"), linear(-3.0f, 3.0f, 1.0f), 0.0f, ValueUnit::SignedInteger);
    addFloatParameter(layout, id("Semi"), name("halvton"), linear(-24.0f, 24.0f, 1.0f), 0.0f, ValueUnit::Semitones);
    addFloatParameter(layout, id("Fine"), name("fin"), linear(-100.0f, 100.0f), 0.0f, ValueUnit::Cents);
    addFloatParameter(layout, id("Level"), name("nivå"), linear(0.0f, 1.0f), osc == 0 ? 0.8f : 0.0f,
                      ValueUnit::Percent);
    addFloatParameter(layout, id("Uni"), name("unison"), linear(1.0f, 8.0f, 1.0f), 1.0f, ValueUnit::Integer);
    addFloatParameter(layout, id("Detune"), name("detune"), linear(0.0f, 1.0f), 0.2f, ValueUnit::Percent);
    addFloatParameter(layout, id("Blend"), name("blend"), linear(0.0f, 1.0f), 0.6f, ValueUnit::Percent);
    addFloatParameter(layout, id("Width"), name("bredd"), linear(0.0f, 1.0f), 0.6f, ValueUnit::Percent);
}

void addSourcesAndFilter(ParameterLayout& layout)
{
    addFloatParameter(layout, "sub", "Sub", linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, "noise", "Brus", linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    addBoolParameter(layout, "filterOn", utf8("Filter på"), true);
    addChoiceParameter(layout, "filter", "Filtertyp", filterTypeNames(), 0);
    addFloatParameter(layout, "cutoff", "Cutoff", makeSkewedRange(20.0f, 16000.0f, 800.0f), 3000.0f,
                      ValueUnit::Hertz);
    addFloatParameter(layout, "res", "Resonans", linear(0.0f, 0.98f), 0.2f, ValueUnit::Percent);
    addFloatParameter(layout, "drive", "Drive", linear(0.0f, 1.0f), 0.1f, ValueUnit::Percent);
    addFloatParameter(layout, "keytrack", utf8("Key-följ"), linear(0.0f, 1.0f), 0.4f, ValueUnit::Percent);
    addFloatParameter(layout, "fenvAmt", "Filter-env", linear(-1.0f, 1.0f), 0.0f, ValueUnit::BipolarPercent);
    addFloatParameter(layout, "warmth", utf8("Värme"), linear(0.0f, 1.0f), 0.35f, ValueUnit::Percent);
}

void addEnvelope(ParameterLayout& layout, int index)
{
    const juce::String prefix = index == 0 ? "Volym-env " : "Env " + juce::String(index + 1) + " ";
    addFloatParameter(layout, envParamId(index, "A"), prefix + "attack", makeSkewedRange(1.0f, 5000.0f, 200.0f), 3.0f,
                      ValueUnit::Milliseconds);
    addFloatParameter(layout, envParamId(index, "D"), prefix + "decay", makeSkewedRange(5.0f, 5000.0f, 400.0f),
                      300.0f, ValueUnit::Milliseconds);
    addFloatParameter(layout, envParamId(index, "S"), prefix + "sustain", linear(0.0f, 1.0f),
                      index == 0 ? 0.7f : 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, envParamId(index, "R"), prefix + "release", makeSkewedRange(5.0f, 5000.0f, 400.0f),
                      200.0f, ValueUnit::Milliseconds);
}

void addLfo(ParameterLayout& layout, int index)
{
    const juce::String prefix = "LFO " + juce::String(index + 1) + " ";
    addChoiceParameter(layout, lfoParamId(index, "Shape"), prefix + "form", lfoShapeNames(), 0);
    addBoolParameter(layout, lfoParamId(index, "Sync"), prefix + "synk", true);
    addChoiceParameter(layout, lfoParamId(index, "Beats"), prefix + "takt", lfoSyncNames(), 4);
    addFloatParameter(layout, lfoParamId(index, "Rate"), prefix + "fart", makeSkewedRange(0.02f, 30.0f, 2.0f), 2.0f,
                      ValueUnit::Hertz);
    addBoolParameter(layout, lfoParamId(index, "Retrig"), prefix + "omstart", true);
    addFloatParameter(layout, lfoParamId(index, "Smooth"), prefix + "mjukhet", linear(0.0f, 1.0f), 0.0f,
                      ValueUnit::Percent);
    addFloatParameter(layout, lfoParamId(index, "EuHits"), prefix + "slag", linear(1.0f, 16.0f, 1.0f), 3.0f,
                      ValueUnit::Integer);
    addFloatParameter(layout, lfoParamId(index, "EuSteps"), prefix + "steg", linear(1.0f, 16.0f, 1.0f), 8.0f,
                      ValueUnit::Integer);
}

void addLane(ParameterLayout& layout, int index)
{
    const juce::String prefix = "Rytm " + juce::String(index + 1) + " ";
    addBoolParameter(layout, laneParamId(index, "On"), prefix + utf8("på"), true);
    addFloatParameter(layout, laneParamId(index, "Steps"), prefix + "steg", linear(1.0f, 32.0f, 1.0f), 16.0f,
                      ValueUnit::Integer);
    addFloatParameter(layout, laneParamId(index, "Hits"), prefix + "slag", linear(0.0f, 32.0f, 1.0f), 4.0f,
                      ValueUnit::Integer);
    addFloatParameter(layout, laneParamId(index, "Rot"), prefix + "rotation", linear(0.0f, 31.0f, 1.0f), 0.0f,
                      ValueUnit::Integer);
    addChoiceParameter(layout, laneParamId(index, "Rate"), prefix + "takt", laneRateNames(), 0);
    addFloatParameter(layout, laneParamId(index, "Decay"), prefix + "decay", makeSkewedRange(10.0f, 1500.0f, 150.0f),
                      150.0f, ValueUnit::Milliseconds);
}

void addModulationSlot(ParameterLayout& layout, int index)
{
    const juce::String prefix = "Mod " + juce::String(index + 1) + " ";
    addChoiceParameter(layout, routeParamId(index, "Src"), prefix + utf8("källa"), modSourceNames(), 0);
    addChoiceParameter(layout, routeParamId(index, "Dst"), prefix + utf8("mål"), modDestinationNames(),
                       modDest::cutoff);
    addFloatParameter(layout, routeParamId(index, "Amt"), prefix + utf8("mängd"), linear(-1.0f, 1.0f), 0.0f,
                      ValueUnit::BipolarPercent);
}

void addVoiceLevelAndEffects(ParameterLayout& layout)
{
    addBoolParameter(layout, "mono", "Mono", false);
    addFloatParameter(layout, "glide", "Glid", makeSkewedRange(0.0f, 500.0f, 80.0f), 0.0f, ValueUnit::Milliseconds);
    addFloatParameter(layout, "level", "Volym", linear(0.0f, 1.5f), 0.7f, ValueUnit::Percent);
    addFloatParameter(layout, "dist", "Distorsion", linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, "chorus", "Chorus", linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, "delayMix", "Eko", linear(0.0f, 0.6f), 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, "delayFb", utf8("Eko-återkoppling"), linear(0.0f, 0.65f), 0.4f, ValueUnit::Percent);
    addChoiceParameter(layout, "delayTime", "Eko-tid", delayTimeNames(), 2);
    addFloatParameter(layout, "revMix", "Rum", linear(0.0f, 0.6f), 0.0f, ValueUnit::Percent);
    addFloatParameter(layout, "revSize", "Rum-storlek", linear(0.0f, 1.0f), 0.6f, ValueUnit::Percent);
    addFloatParameter(layout, "bpm", "Internt tempo", linear(60.0f, 180.0f, 0.1f), 126.0f, ValueUnit::Decimal);
}
}

void addBoolParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{ id, 1 }, name, defaultValue));
}

void addChoiceParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                        const juce::StringArray& choices, int defaultIndex)
{
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{ id, 1 }, name, choices, defaultIndex));
}

void addFloatParameter(ParameterLayout& layout, const juce::String& id, const juce::String& name,
                       juce::NormalisableRange<float> range, float defaultValue, ValueUnit unit)
{
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction([unit](float value, int) {
                                    return formatParameterValue(value, unit);
                                })
                                .withValueFromStringFunction([](const juce::String& text) {
                                    return parseParameterText(text);
                                });
    layout.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID{ id, 1 }, name, range, defaultValue,
                                                           attributes));
}

juce::NormalisableRange<float> makeSkewedRange(float start, float end, float centre)
{
    Range range(start, end, 0.0f, 1.0f, false);
    range.setSkewForCentre(centre);
    return range;
}

ParameterLayout createParameterLayout()
{
    ParameterLayout layout;
    addOscillator(layout, 0);
    addOscillator(layout, 1);
    addSourcesAndFilter(layout);
    for (int i = 0; i < 3; ++i)
        addEnvelope(layout, i);
    for (int i = 0; i < 4; ++i)
        addLfo(layout, i);
    for (int i = 0; i < 3; ++i)
        addLane(layout, i);
    addFloatParameter(layout, "magi", "Magi", linear(0.0f, 1.0f), 0.0f, ValueUnit::Percent);
    for (int i = 0; i < 16; ++i)
        addModulationSlot(layout, i);
    for (int i = 1; i <= 4; ++i)
        addFloatParameter(layout, "mac" + juce::String(i), "Makro " + juce::String(i), linear(0.0f, 1.0f), 0.0f,
                          ValueUnit::Percent);
    addVoiceLevelAndEffects(layout);
    return layout;
}
