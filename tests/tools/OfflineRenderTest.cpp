#include "OfflineRender.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

TEST(OfflineRender, DefaultPatchPlaysA4AtItsPitchAndLevel)
{
    const WavetableBank bank = buildWavetableBank();
    const auto audio = offline::renderNotes(Patch{}, bank, { { 69, 100, 0.0, 1.5 } }, 48000.0f, 120.0f, 0.5);
    const size_t from = 4800, to = 48000;  // skip the attack
    EXPECT_NEAR(offline::fundamentalHz(audio.left, from, to, 48000.0f), 440.0, 1.0);
    EXPECT_GT(offline::rmsDb(audio.left, from, to), -30.0);
    for (size_t i = 0; i < audio.left.size(); ++i)
        ASSERT_TRUE(std::isfinite(audio.left[i]) && std::isfinite(audio.right[i])) << i;
}

TEST(OfflineRender, FundamentalEstimateOnKnownSignals)
{
    for (double f : { 55.0, 261.63, 440.0, 1000.0 })
    {
        std::vector<float> saw(48000);
        for (size_t i = 0; i < saw.size(); ++i)
        {
            const double phase = std::fmod(f * static_cast<double>(i) / 48000.0, 1.0);
            saw[i] = static_cast<float>(2.0 * phase - 1.0);
        }
        EXPECT_NEAR(offline::fundamentalHz(saw, 0, saw.size(), 48000.0f), f, 0.2) << f;
    }
}

TEST(OfflineRender, WavFileHasFloatHeaderAndAllFrames)
{
    offline::StereoAudio audio;
    audio.sampleRate = 44100.0f;
    audio.left = { 0.0f, 0.5f, -0.5f };
    audio.right = { 1.0f, -1.0f, 0.25f };
    const std::string path = ::testing::TempDir() + "velmoran_render_test.wav";
    ASSERT_TRUE(offline::writeWavFloat(path, audio));

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 3u * 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(bytes[20], 3);  // IEEE float
    float last = 0.0f;
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(last, 0.25f);
    std::remove(path.c_str());

    EXPECT_FALSE(offline::writeWavFloat("/nonexistent-dir/x.wav", audio));
}

TEST(OfflineRender, FieldNamesSetTheirFields)
{
    Patch p;
    EXPECT_TRUE(offline::setPatchField(p, "cutoff", 800.0f));
    EXPECT_TRUE(offline::setPatchField(p, "oscB.table", 3.0f));
    EXPECT_TRUE(offline::setPatchField(p, "env3.release", 2.0f));
    EXPECT_TRUE(offline::setPatchField(p, "lfo4.sync", 0.0f));
    EXPECT_FALSE(offline::setPatchField(p, "nonsense", 1.0f));
    EXPECT_EQ(p.cutoff, 800.0f);
    EXPECT_EQ(p.oscB.table, 3);
    EXPECT_EQ(p.env[2].release, 2.0f);
    EXPECT_FALSE(p.lfo[3].sync);
}
