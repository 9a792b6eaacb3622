#include "WavetableBank.h"

// Placeholder until the harmonic recipes land: twelve named, silent tables.
WavetableBank buildWavetableBank()
{
    static const char* const names[] = { "Analog", "Vokal", "FM", "Metall", "Korpask", "Additiv",
                                         "Sync", "Vikt", "Orgel", "Glas", "K\xc3\xb6r", "Bit" };
    WavetableBank bank;
    bank.reserve(12);
    for (const char* name : names)
        bank.push_back(Wavetable{ name, std::vector<float>(Wavetable::totalSize, 0.0f) });
    return bank;
}
