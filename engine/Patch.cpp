#include "Patch.h"

void Patch::setDefaults()
{
    oscA = OscSettings{};
    oscB = OscSettings{};
    oscB.fine = 7.0f;
    oscB.level = 0.0f;
    sub = 0.0f;
    noise = 0.0f;
    filterType = choiceIndex(FilterType::ladder);
    cutoff = 3000.0f;
    res = 0.2f;
    drive = 0.1f;
    keytrack = 0.4f;
    fenvAmt = 0.0f;
    filterOn = true;
    env[0] = EnvSettings{ 0.003f, 0.3f, 0.7f, 0.2f };
    env[1] = EnvSettings{ 0.003f, 0.3f, 0.0f, 0.2f };
    env[2] = EnvSettings{ 0.5f, 1.0f, 0.5f, 1.0f };
    for (auto& l : lfo)
        l = LfoSettings{};
    routes.clear();
    for (auto& m : macros)
        m = 0.0f;
    for (auto& l : lanes)
        l = LaneSettings{};
    magi = 0.0f;
    mono = false;
    glide = 0.0f;
    level = 0.7f;
    warmth = 0.35f;
    dist = 0.0f;
    chorus = 0.0f;
    delayMix = 0.0f;
    delayFb = 0.4f;
    delayTime = 0.75f;
    revMix = 0.0f;
    revSize = 0.6f;
}

void Patch::addRoute(int source, int destination, float amount)
{
    routes.push_back(ModRoute{ source, destination, amount });
}
