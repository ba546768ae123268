/*
 * Checks the conversions, saturation, operators and text of BRDuration, and the text and equality
 * of BRMIDINoteData. The tests that expect sample counts first fix the framework rate at 44100,
 * because a duration takes its rate when it is built. The two table-driven tests also count
 * warnings: none inside the 64-bit range, one for a count beyond it.
 */
#include "brindle/sequencing/BRDuration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brindle/sequencing/BRMIDINoteData.hpp"
#include "brindle/sequencing/testing/SequencingTesting.hpp"

using namespace sequencingtesting;

namespace {
constexpr const char* kWarning = "Warning: Samples exceeds the maximum number.";
}

TEST(BRDuration, ConvertsBetweenBeatsSamplesAndSeconds) {
    ScopedSampleRate rate(44100);
    struct Case {
        const char* what;
        BRDuration duration;
        std::int64_t samples;
        double seconds;
    };
    auto at = [](double beats, double tempo, double sampleRate) {
        BRDuration d(beats, tempo);
        d.sampleRate = sampleRate;
        return d;
    };
    // At tempo 120 a beat lasts 0.5 s, which is 22050 samples. With a rate of 3.7, one second
    // truncates to 3 samples, so seconds() gives 3 / 3.7 and not 1.
    const Case cases[] = {
        {"1 beat at 120", BRDuration(1, 120), 22050, 0.5},
        {"a sliver of a beat", BRDuration(0.00001, 120), 0, 0},
        {"default tempo 60", BRDuration(2), 88200, 2},
        {"negative beats", BRDuration(-1, 120), -22050, -0.5},
        {"truncated toward zero", at(1, 60, 3.7), 3, 3 / 3.7},
        {"-2^63 fits", at(-9223372036854775808.0, 60, 1), std::numeric_limits<std::int64_t>::min(),
         -9223372036854775808.0},
    };
    for (const auto& c : cases) {
        // A new capture for each case, opened before the calls, ties the count to that case;
        // samples() runs three times here, twice of them through seconds() and minutes().
        OSLogCapture capture;
        EXPECT_EQ(c.duration.samples(), c.samples) << c.what;
        EXPECT_DOUBLE_EQ(c.duration.seconds(), c.seconds) << c.what;
        EXPECT_DOUBLE_EQ(c.duration.minutes(), c.seconds / 60) << c.what;
        EXPECT_EQ(countLogged(capture, kWarning), 0) << c.what;
    }

    BRDuration d(1, 120);
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.musicTimeStamp(), 1);
    // 44100 samples last one second, which is 2 beats at tempo 120.
    d.setSamples(44100);
    EXPECT_DOUBLE_EQ(d.beats, 2);
    EXPECT_EQ(d.tempo, 120);

    EXPECT_DOUBLE_EQ(BRDuration::fromSamples(44100, 44100, 90).beats, 1.5);
    EXPECT_DOUBLE_EQ(BRDuration::fromSeconds(2, 48000, 90).beats, 3);
    EXPECT_EQ(BRDuration::fromSeconds(2, 48000, 90).sampleRate, 48000);
    // 0 samples at rate 0 divide 0 by 0.
    EXPECT_TRUE(std::isnan(BRDuration::fromSamples(0, 0, 60).beats));

    // A later change of the framework rate leaves existing values alone.
    BRSettings::setSampleRate(48000);
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(BRDuration(1).sampleRate, 48000);
}

TEST(BRDuration, SampleCountsBeyondTheRangeSaturateWithTheWarning) {
    ScopedSampleRate rate(44100);
    const auto max = std::numeric_limits<std::int64_t>::max();
    const auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* what;
        BRDuration duration;
        std::int64_t samples;
    };
    // Tempo 0 divides by zero: 0 beats give not a number, 1 and -1 give the two infinities. 2^63
    // is the first positive count too large to hold.
    const Case cases[] = {
        {"0 beats at tempo 0", BRDuration(0, 0), max},
        {"positive beats at tempo 0", BRDuration(1, 0), max},
        {"negative beats at tempo 0", BRDuration(-1, 0), min},
        {"2^63 samples", BRDuration(9223372036854775808.0 / 44100, 60), max},
        {"far below", BRDuration(-1e300, 60), min},
    };
    for (const auto& c : cases) {
        OSLogCapture capture;
        EXPECT_EQ(c.duration.samples(), c.samples) << c.what;
        // Counted before seconds() runs, since that calls samples() again and would log a second
        // warning.
        EXPECT_EQ(countLogged(capture, kWarning), 1) << c.what;
        EXPECT_DOUBLE_EQ(c.duration.seconds(), static_cast<double>(c.samples) / 44100) << c.what;
    }
}

TEST(BRDuration, OperatorsWorkOnBeatsAndKeepTheLeftOperandsRates) {
    BRDuration a(5.5, 100);
    a.sampleRate = 48000;
    const BRDuration b(1, 200);
    const BRDuration sum = a + b;
    EXPECT_EQ(sum.beats, 6.5);
    EXPECT_EQ(sum.tempo, 100);
    EXPECT_EQ(sum.sampleRate, 48000);
    EXPECT_EQ((a - b).beats, 4.5);
    EXPECT_EQ((BRDuration(5.5) % BRDuration(2)).beats, 1.5);
    EXPECT_EQ((BRDuration(-5.5) % BRDuration(2)).beats, -1.5);
    EXPECT_TRUE(std::isnan((BRDuration(1) % BRDuration(0)).beats));
    // The tempos of the right operands play no part: 1 + 2 - 0.5 = 2.5 beats.
    BRDuration c(1, 90);
    c += BRDuration(2, 30);
    c -= BRDuration(0.5, 10);
    EXPECT_EQ(c.beats, 2.5);
    EXPECT_EQ(c.tempo, 90);

    EXPECT_EQ(ceil(BRDuration(2.0001, 77)).beats, 3);
    EXPECT_EQ(ceil(BRDuration(2.0001, 77)).tempo, 77);
    EXPECT_EQ(ceil(BRDuration(3)).beats, 3);

    // At these tempos slow lasts two seconds and fast one, yet equal beats make them equal.
    const BRDuration slow(2, 60), fast(2, 120), nan(std::nan(""));
    EXPECT_TRUE(slow == fast);
    EXPECT_FALSE(slow < fast || fast < slow);
    EXPECT_TRUE(BRDuration(1) < BRDuration(2) && BRDuration(2) > BRDuration(1));
    // Derived from < alone: with not a number <= and >= hold where < and > do not.
    EXPECT_FALSE(nan < slow || nan > slow || nan == slow);
    EXPECT_TRUE(nan <= slow && nan >= slow);
}

TEST(BRDuration, DescriptionsOfBothTypes) {
    ScopedSampleRate rate(44100);
    EXPECT_EQ(BRDuration(1, 120).description(), "22050 samples at 44100.0 = 1.0 Beats at 120.0 BPM = 0.5s");
    // The beats are printed as stored, while samples and seconds have been truncated to 0.
    EXPECT_EQ(BRDuration(0.00001, 120).description(), "0 samples at 44100.0 = 1e-05 Beats at 120.0 BPM = 0.0s");

    const BRMIDINoteData note{60, 100, 3, BRDuration(1.5), BRDuration(2, 120)};
    EXPECT_EQ(note.description(), "note: 60\nvelocity: 100\nchannel: 3\nduration: 1.5\nposition: 2.0");
    BRMIDINoteData otherTempo = note;
    // Only the tempo of the position changes, and equality looks at its beats.
    otherTempo.position.tempo = 90;
    EXPECT_TRUE(note == otherTempo);
    BRMIDINoteData otherChannel = note;
    otherChannel.channel = 4;
    EXPECT_FALSE(note == otherChannel);
}
