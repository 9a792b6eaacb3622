#include "EnvelopeProbe.h"

#include <gtest/gtest.h>

// The per-sample factors follow the settings and the rate: a change of either between runs takes
// effect on the next step.
TEST(Envelope, StepsFollowChangedSettingsAndRate)
{
    const EnvSettings first{ 0.01f, 1.0f, 0.5f, 1.0f };  // 10 samples of attack at 1000 Hz
    struct Case { const char* what; EnvSettings settings; float rate; float step; };
    const Case cases[] = {
        { "the same settings and rate", first, 1000.0f, 0.1f },
        { "a shorter attack", EnvSettings{ 0.004f, 1.0f, 0.5f, 1.0f }, 1000.0f, 0.25f },
        { "a higher rate", first, 2000.0f, 0.05f },
        { "a release time only", EnvSettings{ 0.01f, 1.0f, 0.5f, 0.2f }, 1000.0f, 0.1f },
    };
    for (const auto& c : cases)
    {
        Envelope e;
        e.follow(first, 1000.0f);
        e.start();
        float level[2];
        e.advance<true, false>(true, level, 1);
        e.follow(c.settings, c.rate);
        e.advance<true, false>(true, level + 1, 1);
        EXPECT_NEAR(level[0], 0.1f, 1e-6f) << c.what;
        EXPECT_NEAR(level[1] - level[0], c.step, 1e-6f) << c.what;
    }
}

// Note off moves every stage but the end to the release; note on restarts the attack from any.
TEST(Envelope, NoteOffReleasesAllButAnEndedEnvelope)
{
    for (const EnvelopeState state : { envOff, envAttack, envDecay, envRelease })
    {
        Envelope e;
        EnvelopeProbe::seed(e, state, 0.5f);
        e.release();
        EXPECT_EQ(e.state(), state == envOff ? envOff : envRelease) << state;
        e.start();
        EXPECT_EQ(e.state(), envAttack) << state;
        EXPECT_EQ(e.value(), 0.5f) << state;
    }
}
