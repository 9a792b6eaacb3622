// Renders notes of a Patch to a 32-bit float stereo WAV file, so the engine can be heard.
#include "OfflineRender.h"
#include "PatchGenerator.h"
#if VELMORAN_RENDER_PRESETS
 #include "PresetRender.h"
#endif
#include "WavetableBank.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace
{
void usage()
{
    std::cout << "usage: velmoran_render [options] [field=value ...]\n"
                 "  --out FILE        output WAV (default velmoran.wav)\n"
                 "  --note N          MIDI note (default 69); repeat for a chord\n"
                 "  --length S        note length in seconds (default 1.5)\n"
                 "  --tail S          seconds after the release (default 1.5)\n"
                 "  --rate HZ         sample rate (default 48000)\n"
                 "  --bpm B           tempo (default 120; a factory sound keeps the plug-in's own unless given)\n"
                 "  --generate C:S    start from the generated sound of category C and seed S\n"
                 "  --preset N        factory sound N (0-999), rendered through the plug-in's processor\n"
                 "  --fields          list the field names\n"
                 "  field=value       set a Patch field on top of the sound, e.g. cutoff=800 oscA.table=3;\n"
                 "                    the value must lie within the field's range\n";
}

// The whole text as a finite number, else nothing.
std::optional<double> number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod must use up the whole text, so "12abc", an empty string and non-finite results such
    // as "inf" are refused, while "1e3" gives 1000.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The whole text as a whole number, else nothing.
std::optional<int> wholeNumber(const std::string& text)
{
    const auto value = number(text);
    // Fractions and magnitudes over one billion are refused before the cast, which keeps the value
    // within int range.
    if (!value || *value != std::floor(*value) || std::abs(*value) > 1.0e9)
        return std::nullopt;
    return static_cast<int>(*value);
}

// A bound as a message shows it: "16000", "0.001".
std::string shortText(float value)
{
    std::ostringstream text;
    // Default stream formatting keeps six significant digits and drops trailing zeros, so 0.001f
    // prints as "0.001".
    text << value;
    return text.str();
}

[[noreturn]] void refuse(const std::string& message)
{
    std::cerr << message << "\n";
    // Exit code 2 marks bad command lines, as usage errors do; 1 is left for a failed WAV write.
    std::exit(2);
}
}

int main(int argc, char** argv)
{
    Patch patch;
    std::vector<std::pair<std::string, float>> fields;
    bool generated = false;
    std::string out = "velmoran.wav";
    std::vector<int> notes;
    double length = 1.5, tail = 1.5;
    float rate = 48000.0f;
    std::optional<float> bpm;
    int preset = -1;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Advances i past the value it returns, so the main loop does not read that value again as
        // an option; a missing value prints the usage and exits with 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
            {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // The next argument as `read` reads it, else the tool stops, naming it.
        auto nextAs = [&](auto read, const char* kind) {
            const std::string text = next();
            const auto value = read(text);
            if (!value)
                refuse(arg + " takes " + kind + ", not \"" + text + "\"");
            return *value;
        };
        auto nextNumber = [&] { return nextAs(number, "a number"); };
        auto nextWholeNumber = [&] { return nextAs(wholeNumber, "a whole number"); };
        if (arg == "--help" || arg == "-h")
        {
            usage();
            return 0;
        }
        else if (arg == "--fields")
        {
            // Listing the fields ends the run at once, even when other options come before it.
            for (const auto& name : offline::patchFieldNames())
                std::cout << name << "\n";
            return 0;
        }
        else if (arg == "--out")
            out = next();
        else if (arg == "--note")
            notes.push_back(nextWholeNumber());
        else if (arg == "--length")
            length = nextNumber();
        else if (arg == "--tail")
            tail = nextNumber();
        else if (arg == "--rate")
            rate = static_cast<float>(nextNumber());
        else if (arg == "--bpm")
            bpm = static_cast<float>(nextNumber());
        else if (arg == "--preset")
        {
            preset = nextWholeNumber();
            if (preset < 0 || preset > 999)
                refuse("--preset takes 0-999");
        }
        else if (arg == "--generate")
        {
            const std::string v = next();
            const auto colon = v.find(':');
            const auto category = wholeNumber(v.substr(0, colon));
            // "3:7" gives category 3 and seed 7. Text without a colon or with nothing after it
            // leaves the seed empty and is refused.
            const auto seed = colon == std::string::npos ? std::nullopt : wholeNumber(v.substr(colon + 1));
            if (!category || !seed)
                refuse("--generate takes CATEGORY:SEED, not \"" + v + "\"");
            // A later --generate replaces the sound chosen by an earlier one.
            patch = generatePatch(*category, *seed);
            generated = true;
        }
        else if (const auto eq = arg.find('='); eq != std::string::npos)
        {
            const std::string name = arg.substr(0, eq);
            const std::string text = arg.substr(eq + 1);
            const auto range = offline::patchFieldRange(name);
            if (!range)
                refuse("unknown field: " + name + " (see --fields)");
            const auto value = number(text);
            // The range is checked here, when the argument is read, and the values are stored to
            // be applied later on top of the chosen sound.
            if (!value || !range->holds(*value))
                refuse("field " + name + " takes a number from " + shortText(range->lowest) + " to "
                       + shortText(range->highest) + ", not \"" + text + "\"");
            fields.emplace_back(name, static_cast<float>(*value));
        }
        else
        {
            usage();
            return 2;
        }
    }

    // With no --note given, MIDI note 69 is rendered.
    if (notes.empty())
        notes.push_back(69);
    if (rate < 8000.0f || rate > 384000.0f || length <= 0.0 || tail < 0.0)
        refuse("rate, length or tail out of range");
    // This check runs after all arguments are read, so the order of --preset and --generate does
    // not matter.
    if (preset >= 0 && generated)
        refuse("--preset and --generate each choose the sound: give one of them");

    // The fields go on top of the chosen sound, whatever their place on the command line.
    const auto setFields = [&fields](Patch& p) {
        for (const auto& [name, value] : fields)
            offline::setPatchField(p, name, value);
    };

    std::vector<offline::NoteEvent> events;
    for (int n : notes)
        events.push_back({ n, 100, 0.0, length });

    offline::StereoAudio audio;
    if (preset >= 0)
    {
#if VELMORAN_RENDER_PRESETS
        // When no --bpm is given the processor keeps its own tempo, while the direct render below
        // falls back to 120.
        audio = renderPresetThroughProcessor(preset, setFields, bpm, events, rate, tail);
#else
        std::cerr << "this build renders no factory sounds (built without the plug-in)\n";
        return 2;
#endif
    }
    else
    {
        setFields(patch);
        audio = offline::renderNotes(patch, buildWavetableBank(), events, rate, bpm.value_or(120.0f), tail);
    }
    if (!offline::writeWavFloat(out, audio))
    {
        std::cerr << "cannot write " << out << "\n";
        return 1;
    }
    std::cout << "wrote " << out << " (" << audio.left.size() << " frames, RMS "
              << offline::rmsDb(audio.left, 0, audio.left.size()) << " dBFS)\n";
    return 0;
}
