// Renders notes of a Patch to a 32-bit float stereo WAV file, so the engine can be heard.
#include "OfflineRender.h"
#include "PatchGenerator.h"
#if VELMORAN_RENDER_PRESETS
 #include "PresetRender.h"
#endif
#include "WavetableBank.h"

#include <cstdlib>
#include <iostream>
#include <string>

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
                 "  --bpm B           tempo (default 120)\n"
                 "  --generate C:S    start from the generated sound of category C and seed S\n"
                 "  --preset N        factory sound N (0-999), rendered through the plug-in's processor\n"
                 "  --fields          list the field names\n"
                 "  field=value       set a Patch field, e.g. cutoff=800 oscA.table=3\n";
}
}

int main(int argc, char** argv)
{
    Patch patch;
    std::string out = "velmoran.wav";
    std::vector<int> notes;
    double length = 1.5, tail = 1.5;
    float rate = 48000.0f, bpm = 120.0f;
    int preset = -1;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc)
            {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h")
        {
            usage();
            return 0;
        }
        else if (arg == "--fields")
        {
            for (const auto& name : offline::patchFieldNames())
                std::cout << name << "\n";
            return 0;
        }
        else if (arg == "--out")
            out = next();
        else if (arg == "--note")
            notes.push_back(std::atoi(next().c_str()));
        else if (arg == "--length")
            length = std::atof(next().c_str());
        else if (arg == "--tail")
            tail = std::atof(next().c_str());
        else if (arg == "--rate")
            rate = static_cast<float>(std::atof(next().c_str()));
        else if (arg == "--bpm")
            bpm = static_cast<float>(std::atof(next().c_str()));
        else if (arg == "--preset")
        {
            preset = std::atoi(next().c_str());
            if (preset < 0 || preset > 999)
            {
                std::cerr << "--preset takes 0-999\n";
                return 2;
            }
        }
        else if (arg == "--generate")
        {
            const std::string v = next();
            const auto colon = v.find(':');
            if (colon == std::string::npos)
            {
                usage();
                return 2;
            }
            patch = generatePatch(std::atoi(v.substr(0, colon).c_str()), std::atoi(v.substr(colon + 1).c_str()));
        }
        else if (const auto eq = arg.find('='); eq != std::string::npos)
        {
            if (!offline::setPatchField(patch, arg.substr(0, eq), static_cast<float>(std::atof(arg.substr(eq + 1).c_str()))))
            {
                std::cerr << "unknown field: " << arg.substr(0, eq) << " (see --fields)\n";
                return 2;
            }
        }
        else
        {
            usage();
            return 2;
        }
    }

    if (notes.empty())
        notes.push_back(69);
    if (rate < 8000.0f || rate > 384000.0f || length <= 0.0 || tail < 0.0)
    {
        std::cerr << "rate, length or tail out of range\n";
        return 2;
    }

    std::vector<offline::NoteEvent> events;
    for (int n : notes)
        events.push_back({ n, 100, 0.0, length });

    offline::StereoAudio audio;
    if (preset >= 0)
    {
#if VELMORAN_RENDER_PRESETS
        audio = renderPresetThroughProcessor(preset, events, rate, tail);
#else
        std::cerr << "this build renders no factory sounds (built without the plug-in)\n";
        return 2;
#endif
    }
    else
        audio = offline::renderNotes(patch, buildWavetableBank(), events, rate, bpm, tail);
    if (!offline::writeWavFloat(out, audio))
    {
        std::cerr << "cannot write " << out << "\n";
        return 1;
    }
    std::cout << "wrote " << out << " (" << audio.left.size() << " frames, RMS "
              << offline::rmsDb(audio.left, 0, audio.left.size()) << " dBFS)\n";
    return 0;
}
