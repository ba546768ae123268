// The metronome rendered offline through the engine: where its clicks fall, their tone, length and
// level, the beat its callback reads, and the registers its properties write.
#include "brindle/generators/BRMetronome.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/generators/testing/BRGeneratorMeasures.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

using BRMetronomeTest = BREffectTest;

constexpr double kRate = 44100;

// Onset and length are in seconds, peak is the largest absolute sample, and high means that 2000
// Hz outweighs 1000 Hz.
struct Click {
    double onset, length;
    float peak;
    bool high;
};

// Clicks as runs of samples above a threshold; the tone is whichever of the two is stronger.
std::vector<Click> clicks(const std::vector<float>& s) {
    std::vector<Click> found;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) < 0.01f) continue;
        std::size_t end = i;
        float top = 0;
        // Looks through a full 20 ms, 882 samples, for the last loud sample. Stopping at the first
        // quiet one would cut the click short, since a sine passes through zero twice a cycle.
        for (std::size_t j = i; j < s.size() && j < i + std::size_t(0.02 * kRate); ++j)
            if (std::fabs(s[j]) >= 0.01f) end = j, top = std::max(top, std::fabs(s[j]));
        // end is the index of the last loud sample itself, hence the + 1 here and in the length.
        const std::vector<float> window(s.begin() + i, s.begin() + end + 1);
        found.push_back({i / kRate, (end + 1 - i) / kRate, top, BRPartial(window, 2000) > BRPartial(window, 1000)});
        // Skips a further 10 ms so that the tail of this click is not taken for a new one. Beats
        // in these tests are at least half a second apart.
        i = end + std::size_t(0.01 * kRate);
    }
    return found;
}

TEST_F(BRMetronomeTest, ANewMetronomeHoldsItsDefaultsAndBeatWritesReadBack) {
    auto metronome = BRMetronome::create();
    // Pins the program text, which is joined from two literals, so a space lost at the join would
    // show.
    EXPECT_EQ(std::string(BRMetronome::program).size(), 138u);
    EXPECT_EQ(metronome->tempo(), 60);
    EXPECT_EQ(metronome->subdivision(), 4);
    EXPECT_EQ(metronome->frequency1(), 2000);
    EXPECT_EQ(metronome->frequency2(), 1000);
    const auto registers = metronome->parameters();
    ASSERT_GE(registers.size(), 5u);
    EXPECT_EQ(std::vector<double>(registers.begin(), registers.begin() + 5),
              (std::vector<double>{60, 4, -1, 2000, 1000}));
    EXPECT_EQ(metronome->currentBeat(), 1);

    // With the default subdivision of 4 the beat is (count + 1) mod 4, plus 1: 0 reads as 2, 2
    // reads as 4, and both -1 and 3 wrap to 1.
    for (const auto [written, read] : {std::pair{0, 2}, {-1, 1}, {2, 4}, {3, 1}}) {
        metronome->setCurrentBeat(written);
        EXPECT_EQ(metronome->parameters()[2], written);
        EXPECT_EQ(metronome->currentBeat(), read) << written;
    }
    // Moves the count away from -1 first, so that reset has something to undo.
    metronome->setCurrentBeat(2);
    metronome->reset();
    EXPECT_EQ(metronome->currentBeat(), 1);

    metronome->setSubdivision(3);
    metronome->setTempo(90);
    metronome->setFrequency1(1500);
    metronome->setFrequency2(500);
    const auto written = metronome->parameters();
    // The -1 left by reset is still in register 2, so the four setters did not disturb the count.
    EXPECT_EQ(std::vector<double>(written.begin(), written.begin() + 5), (std::vector<double>{90, 3, -1, 1500, 500}));
    // No beat number without a group: held at 1.
    metronome->setSubdivision(0);
    EXPECT_EQ(metronome->subdivision(), 1);
    EXPECT_EQ(metronome->parameters()[1], 1);
    EXPECT_EQ(metronome->currentBeat(), 1);

    play(metronome);
    // Being connected to a running engine does not start the metronome, so it stays silent.
    EXPECT_FALSE(metronome->isStarted());
    EXPECT_EQ(peak(render(8 * kCycle)[0]), 0.0f);
}

TEST_F(BRMetronomeTest, ClicksFallOnTheBeatsWithTheFirstOfEachGroupHigh) {
    // highs holds one entry per expected click, true where the high tone is due; its size is also
    // the expected number of callbacks.
    struct Run {
        double tempo;
        int subdivision;
        double seconds;
        std::vector<bool> highs;
    };
    for (const Run& run : {Run{60, 4, 4, {true, false, false, false}}, Run{60, 3, 4, {true, false, false, true}},
                           Run{120, 4, 3, {true, false, false, false, true, false}}}) {
        SCOPED_TRACE(std::to_string(run.tempo) + " bpm / " + std::to_string(run.subdivision));
        // Static because the shared word can keep the callback after this pass of the loop has
        // ended. That is also why the counters are cleared for each run.
        static std::array<int, 16> beats;
        static std::atomic<int> calls;
        static std::atomic<std::size_t> allocations;  // while the callback reads the beat
        calls = 0;
        allocations = 0;
        auto metronome = BRMetronome::create();
        metronome->setTempo(run.tempo);
        metronome->setSubdivision(run.subdivision);
        // The node stores its callback, so capturing a shared pointer in it would keep the
        // metronome alive for good.
        std::weak_ptr<BRMetronome> weak = metronome;
        metronome->setCallback([weak] {
            const int n = calls.fetch_add(1);
            // The limit of 16 keeps a surplus call from writing past the array, while the call is
            // still counted.
            if (auto m = weak.lock(); m && n < 16) {
                // Counts allocations around the beat reading alone, since that read happens on the
                // render thread.
                AllocationCounter counter;
                beats[n] = m->currentBeat();
                allocations += counter.count();
            }
        });
        // The program takes the callback when it is next initialised.
        metronome->restart();
        play(metronome);
        // Stop short of the next beat.
        const auto out = render(static_cast<AVAudioFrameCount>((run.seconds - 0.1) * kRate));
        EXPECT_EQ(out[0], out[1]);
        const auto found = clicks(out[0]);
        // An assertion, because the loop below uses the same index for the clicks and for highs.
        ASSERT_EQ(found.size(), run.highs.size());
        ASSERT_EQ(calls.load(), int(run.highs.size()));
        EXPECT_EQ(allocations.load(), 0u);
        for (std::size_t k = 0; k < found.size(); ++k) {
            SCOPED_TRACE(k);
            // Beat k is due at k * 60 / tempo seconds: at 120 bpm, beat 3 falls at 1.5 s.
            EXPECT_NEAR(found[k].onset, k * 60 / run.tempo, 0.002);
            // The program's envelope times add up to 0.001 + 0.01 + 0.001 = 0.012 s, and its sine
            // has an amplitude of 0.4.
            EXPECT_NEAR(found[k].length, 0.012, 0.002);
            EXPECT_NEAR(found[k].peak, 0.4f, 0.02f);
            EXPECT_EQ(found[k].high, run.highs[k]);
            // With a subdivision of 3, k = 3 is beat 1 again.
            EXPECT_EQ(beats[k], int(k % run.subdivision) + 1);
        }
        metronome->stop();
        engine()->stop();
        // The engine is shared by all the runs, so this metronome is detached before the next is
        // connected.
        engine()->disconnectNodeOutput(metronome->avAudioUnitOrNode());
    }
}

TEST_F(BRMetronomeTest, ATempoChangeWhileRunningDoublesTheRate) {
    auto metronome = BRMetronome::create();
    metronome->start();
    play(metronome);
    auto first = clicks(render(static_cast<AVAudioFrameCount>(1.5 * kRate))[0]);
    metronome->setTempo(120);
    const auto rest = clicks(render(static_cast<AVAudioFrameCount>(2 * kRate))[0]);
    // At 60 bpm, 1.5 s holds the clicks at 0 s and 1 s, so the tempo changes between two beats.
    ASSERT_EQ(first.size(), 2u);
    // The next beat comes half a second after the tempo change's phase, not a second.
    ASSERT_GE(rest.size(), 3u);
    // Onsets count from the start of the second rendering. Comparing gaps makes the test
    // independent of where the first click after the change falls.
    EXPECT_NEAR(rest[1].onset - rest[0].onset, 0.5, 0.003);
    EXPECT_NEAR(rest[2].onset - rest[1].onset, 0.5, 0.003);
}

}  // namespace
