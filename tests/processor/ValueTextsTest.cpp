/*
 * Table-driven checks of formatParameterValue and parseParameterText, each case pairing an input
 * with the exact text or number expected. The formatting cases fix, per ValueUnit, where a unit
 * switches scale, how many decimals it shows and when a sign is written. The parsing cases fix
 * what odd input reads as: letters and commas between digits are passed over ("1e3" reads 13,
 * "1,5" reads 15), only a leading sign counts ("5-3" reads 5, "--5" reads 0), a second dot ends
 * the number, and text with no usable number, including "nan" and "inf", reads 0.
 */
#include "ValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ValueTexts, FormatsEachUnit)
{
    struct Case
    {
        float value;
        ValueUnit unit;
        const char* text;
    };
    const Case cases[] = {
        // Percent: rounding of v x 100 formed in single precision, halves to even.
        { 0.7f, ValueUnit::Percent, "70 %" },
        { 1.5f, ValueUnit::Percent, "150 %" },
        { 0.0f, ValueUnit::Percent, "0 %" },
        { 0.125f, ValueUnit::Percent, "12 %" },
        { 0.375f, ValueUnit::Percent, "38 %" },
        { -0.025f, ValueUnit::Percent, "-2 %" },
        // Hertz: kHz from 1000, two decimals below 10, whole hertz in between.
        { 3000.0f, ValueUnit::Hertz, "3.0 kHz" },
        { 800.0f, ValueUnit::Hertz, "800 Hz" },
        { 1050.0f, ValueUnit::Hertz, "1.0 kHz" },
        { 16000.0f, ValueUnit::Hertz, "16.0 kHz" },
        { 999.6f, ValueUnit::Hertz, "1000 Hz" },
        { 1000.0f, ValueUnit::Hertz, "1.0 kHz" },
        { 2.0f, ValueUnit::Hertz, "2.00 Hz" },
        { 0.02f, ValueUnit::Hertz, "0.02 Hz" },
        { 9.996f, ValueUnit::Hertz, "10.00 Hz" },
        { 10.5f, ValueUnit::Hertz, "10 Hz" },
        // Milliseconds: seconds with two decimals from 1000.
        { 3.0f, ValueUnit::Milliseconds, "3 ms" },
        { 1234.0f, ValueUnit::Milliseconds, "1.23 s" },
        { 5000.0f, ValueUnit::Milliseconds, "5.00 s" },
        { 999.5f, ValueUnit::Milliseconds, "1000 ms" },
        { 1000.0f, ValueUnit::Milliseconds, "1.00 s" },
        { 0.0f, ValueUnit::Milliseconds, "0 ms" },
        // The "+" goes by the unrounded value; a negative integer carries its own "-".
        { -12.0f, ValueUnit::Semitones, "-12 st" },
        { 7.0f, ValueUnit::Semitones, "+7 st" },
        { 0.0f, ValueUnit::Semitones, "0 st" },
        { 0.3f, ValueUnit::Cents, "+0 c" },
        { -0.3f, ValueUnit::Cents, "0 c" },
        { 100.0f, ValueUnit::Cents, "+100 c" },
        { 2.0f, ValueUnit::SignedInteger, "+2" },
        { -3.0f, ValueUnit::SignedInteger, "-3" },
        { 0.0f, ValueUnit::SignedInteger, "0" },
        { 8.0f, ValueUnit::Integer, "8" },
        { 2.5f, ValueUnit::Integer, "2" },
        { 126.0f, ValueUnit::Decimal, "126.00" },
        { 60.1f, ValueUnit::Decimal, "60.10" },
        { 180.0f, ValueUnit::Decimal, "180.00" },
        { -1.0f, ValueUnit::BipolarPercent, "-100 %" },
        { 0.25f, ValueUnit::BipolarPercent, "+25 %" },
        { 0.0f, ValueUnit::BipolarPercent, "0 %" },
        { -0.004f, ValueUnit::BipolarPercent, "0 %" },
        { 0.004f, ValueUnit::BipolarPercent, "+0 %" },
        { -0.025f, ValueUnit::BipolarPercent, "-2 %" },
        // An unknown unit reads like Decimal.
        { 1.5f, static_cast<ValueUnit>(42), "1.50" },
    };

    // The failure message prints the unit as its integer, so the cast unit 42 shows up as 42
    // rather than as an unnamed enumerator.
    for (const auto& c : cases)
        EXPECT_EQ(formatParameterValue(c.value, c.unit), c.text)
            << c.value << " unit " << static_cast<int>(c.unit);
}

TEST(ValueTexts, ParsesTypedTexts)
{
    struct Case
    {
        const char* text;
        float value;
    };
    // Each expected value is an exact float, and EXPECT_EQ compares exactly, so "-.5" must read
    // -0.5 and " 126.00" must read 126 with its leading space ignored.
    const Case cases[] = {
        { "", 0.0f },
        { "abc", 0.0f },
        { "1.2.3", 1.2f },
        { "5-3", 5.0f },
        { "--5", 0.0f },
        { "-.5", -0.5f },
        { "1e3", 13.0f },
        { "-12 st", -12.0f },
        { "2.5 kHz", 2.5f },
        { "50 %", 50.0f },
        { "+25 %", 25.0f },
        { " 126.00", 126.0f },
        { "1,5", 15.0f },
        { "nan", 0.0f },
        { "inf", 0.0f },
    };

    for (const auto& c : cases)
    {
        const float v = parseParameterText(juce::String::fromUTF8(c.text));
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        // Checked on its own, so a result such as NaN from "nan" is named as not finite rather
        // than only as unequal to 0.
        EXPECT_TRUE(std::isfinite(v)) << c.text;
    }
}
