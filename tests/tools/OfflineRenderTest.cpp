/*
 * Tests the offline render library and the velmoran_render command-line tool. The library tests
 * render the default patch and measure its pitch and level, check the fundamental estimate on
 * generated saw waves, read back a float WAV file byte by byte, and set and range-check patch
 * fields by name. The tool tests run the program through popen: runRenderTool merges both output
 * streams and decodes the exit status, and renderedBytes renders into a per-process temporary file
 * and returns its bytes. One test expects each argument to change the render wherever it stands;
 * another expects refused input to give status 2, a message naming it and no file.
 */
#include "OfflineRender.h"
#include "WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// status stays -1 when popen fails or the tool does not exit normally, so those runs never pass as
// status 0 or 2.
struct ToolRun
{
    int status = -1;
    std::string messages;
};

// Runs velmoran_render with the arguments and collects what it prints on both streams.
ToolRun runRenderTool(const std::string& arguments)
{
    ToolRun run;
    // "2>&1" sends the tool's error stream into the same pipe, so messages holds both; the
    // arguments go to the shell unquoted and are split on spaces.
    FILE* pipe = popen((std::string(VELMORAN_RENDER_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    // fgets reads at most 255 characters at a time, so a longer line arrives in pieces that are
    // joined unchanged.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.messages += buffer;
    const int status = pclose(pipe);
    // WEXITSTATUS means something only after a normal exit, hence the WIFEXITED check.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A file that cannot be opened gives an empty vector, which the refusal test takes as "no file
// written".
std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The WAV file a short render with the arguments writes; empty when the tool fails.
std::vector<char> renderedBytes(const std::string& arguments)
{
    // Tests run side by side as processes of their own: each writes a file of its own.
    const std::string path = ::testing::TempDir() + "velmoran_render_tool_" + std::to_string(getpid()) + ".wav";
    // Removing first keeps a file left from an earlier run from passing for this run's output.
    std::remove(path.c_str());
    // The short length and tail keep each run quick; the caller's arguments stand before these, so
    // cases control only their own part.
    const auto run = runRenderTool(arguments + " --length 0.3 --tail 0.1 --out " + path);
    EXPECT_EQ(run.status, 0) << arguments << ": " << run.messages;
    auto bytes = fileBytes(path);
    std::remove(path.c_str());
    return bytes;
}
} // namespace

TEST(OfflineRender, DefaultPatchPlaysA4AtItsPitchAndLevel)
{
    const WavetableBank bank = buildWavetableBank();
    // Note 69 is A4, so the estimate below must be within 1 Hz of 440.
    const auto audio = offline::renderNotes(Patch{}, bank, { { 69, 100, 0.0, 1.5 } }, 48000.0f, 120.0f, 0.5);
    // At 48 kHz this is the stretch from 0.1 s to 1 s.
    const size_t from = 4800, to = 48000;  // skip the attack
    EXPECT_NEAR(offline::fundamentalHz(audio.left, from, to, 48000.0f), 440.0, 1.0);
    EXPECT_GT(offline::rmsDb(audio.left, from, to), -30.0);
    // ASSERT stops at the first non-finite sample and reports its index.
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
            // fmod keeps the phase in [0, 1), so each sample rises from -1 to 1 once per period;
            // at 55 Hz a period spans about 873 samples.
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
    // A 44-byte header, then 3 frames of two 4-byte floats: 44 + 24 = 68 bytes.
    ASSERT_EQ(bytes.size(), 44u + 3u * 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // Byte 20 is the low byte of the fmt chunk's format code (12 bytes of RIFF header plus 8 of
    // chunk header); 3 marks IEEE float.
    EXPECT_EQ(bytes[20], 3);  // IEEE float
    float last = 0.0f;
    // The last four bytes hold the right channel of the last frame, 0.25, which shows the frames
    // are written left then right.
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(last, 0.25f);
    std::remove(path.c_str());

    EXPECT_FALSE(offline::writeWavFloat("/nonexistent-dir/x.wav", audio));
}

TEST(OfflineRender, FieldNamesSetTheirFields)
{
    Patch p;
    EXPECT_TRUE(offline::setPatchField(p, "cutoff", 800.0f));
    // The names count from 1 and the arrays from 0: env3 sets env[2], lfo4 sets lfo[3]; a table
    // number sets the BankTable it converts to, here metall.
    EXPECT_TRUE(offline::setPatchField(p, "oscB.table", 3.0f));
    EXPECT_TRUE(offline::setPatchField(p, "env3.release", 2.0f));
    EXPECT_TRUE(offline::setPatchField(p, "lfo4.sync", 0.0f));
    EXPECT_FALSE(offline::setPatchField(p, "nonsense", 1.0f));
    EXPECT_EQ(p.cutoff, 800.0f);
    EXPECT_EQ(p.oscB.table, BankTable::metall);
    EXPECT_EQ(p.env[2].release, 2.0f);
    EXPECT_FALSE(p.lfo[3].sync);
}

// A field takes the values of its parameter's range, converted to the field's own unit.
TEST(OfflineRender, FieldRangesFollowTheParametersInTheFieldsUnit)
{
    // NaN and infinities must never be held, and the ends of a range are held: cutoff holds 20 and
    // 16000 but not 19.99.
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct
    {
        const char* name;
        double value;
        bool held;
    } cases[] = {
        { "cutoff", 20.0, true },        { "cutoff", 16000.0, true },     { "cutoff", 19.99, false },
        { "cutoff", 1e40, false },       { "cutoff", nan, false },        { "cutoff", inf, false },
        { "level", 1.5, true },          { "level", -5.0, false },        { "oscA.on", 2.0, false },
        { "oscA.table", 11.0, true },    { "oscA.table", 12.0, false },   { "filterType", -1.0, false },
        { "lfo2.shape", 8.0, true },     { "lfo2.shape", 9.0, false },    { "lane1.rate", 5.0, false },
        { "env1.attack", 0.001, true },  { "env1.attack", 5.0, true },    { "env1.attack", 5.01, false },
        { "lfo1.beats", 0.25, true },    { "lfo1.beats", 64.0, true },    { "lfo1.beats", 65.0, false },
        { "delayTime", 2.0, true },      { "delayTime", 3.0, false },     { "lane3.steps", 0.0, false },
    };
    for (const auto& c : cases)
    {
        const auto range = offline::patchFieldRange(c.name);
        ASSERT_TRUE(range.has_value()) << c.name;
        EXPECT_EQ(range->holds(c.value), c.held) << c.name << " = " << c.value;
    }
    EXPECT_FALSE(offline::patchFieldRange("nonsense").has_value());
}

// Each "with" render must differ in its bytes from the "without" one, with the argument placed
// before or after --preset; the preset cases exist only when VELMORAN_RENDER_PRESETS is set.
TEST(RenderTool, EveryArgumentChangesTheRenderWhereverItStands)
{
    const struct
    {
        const char* without;
        const char* with;
    } cases[] = {
        { "", "cutoff=800" },
        { "--generate 2:7", "cutoff=800 --generate 2:7" },
#if VELMORAN_RENDER_PRESETS
        { "--preset 5", "--preset 5 cutoff=800" },
        { "--preset 5", "oscA.table=3 --preset 5" },
        { "--preset 5", "--preset 5 --bpm 70" },
#endif
    };
    for (const auto& c : cases)
    {
        const auto without = renderedBytes(c.without);
        // The plain render must succeed, so that a difference cannot come from a failed run alone.
        ASSERT_FALSE(without.empty()) << c.without;
        EXPECT_NE(renderedBytes(c.with), without) << c.with;
    }
}

TEST(RenderTool, RefusesWhatItCannotUseAndNamesIt)
{
    const struct
    {
        const char* arguments;
        const char* named;
    } cases[] = {
        { "nonsense=1", "nonsense" },
        { "cutoff=abc", "\"abc\"" },
        { "cutoff=", "cutoff" },
        { "cutoff=nan", "\"nan\"" },
        { "cutoff=1e40", "from 20 to 16000, not \"1e40\"" },
        { "cutoff=-inf", "\"-inf\"" },
        { "level=-5", "\"-5\"" },
        { "oscA.table=12", "from 0 to 11" },
        { "env1.attack=9", "from 0.001 to 5" },
        { "--preset 5 cutoff=1e40", "\"1e40\"" },
        { "--preset 5 nonsense=1", "nonsense" },
        { "--preset 5 cutoff=8x", "\"8x\"" },
        { "--preset 5 --generate 1:2", "--generate" },
        { "--preset abc", "\"abc\"" },
        { "--preset 1000", "0-999" },
        { "--note x", "\"x\"" },
        { "--length 1s", "\"1s\"" },
        { "--generate 1:x", "\"1:x\"" },
    };
    const std::string path = ::testing::TempDir() + "velmoran_render_refused.wav";
    for (const auto& c : cases)
    {
        // Every case writes to the same path, so a file from an earlier case is removed before the
        // next run.
        std::remove(path.c_str());
        const auto run = runRenderTool(std::string(c.arguments) + " --out " + path);
        EXPECT_EQ(run.status, 2) << c.arguments;
        // The message must quote what was refused, or name the field or the allowed range, as in
        // "from 20 to 16000, not \"1e40\"".
        EXPECT_NE(run.messages.find(c.named), std::string::npos) << c.arguments << ": " << run.messages;
        EXPECT_TRUE(fileBytes(path).empty()) << c.arguments << " wrote a file";
    }
}
