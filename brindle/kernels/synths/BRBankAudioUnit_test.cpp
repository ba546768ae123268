// The oscillator banks measured from their output.
#include "brindle/kernels/synths/BRBankAudioUnit.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "brindle/kernels/synths/testing/BRPolyTestRig.hpp"

namespace {
using namespace polytest;

// The level of one note held at sustain 1 on constant tables, after its attack.
template <class Unit>
double heldLevel(std::uint8_t velocity) {
    Rig<Unit> rig;
    // The morph needs four tables, the pulse none and the other members one. With every sample at
    // 1, pitch and phase drop out and the output is the level alone.
    if constexpr (std::is_same_v<Unit, BRMorphingOscillatorBankAudioUnit>) {
        for (std::uint32_t w = 0; w < 4; ++w) {
            rig.unit->setupWaveform(w, 256);
            for (std::uint32_t i = 0; i < 256; ++i) rig.unit->setWaveform(w, 1.0f, i);
        }
    } else if constexpr (!std::is_same_v<Unit, BRPWMOscillatorBankAudioUnit>) {
        rig.table(one);
    }
    rig.instantEnvelope();
    rig.unit->startNote(57, velocity);
    // Measuring starts at frame 4096, about 93 ms in at 44.1 kHz, when the attack is over.
    rig.render(8192);
    // The pulse is ±1: its RMS is its level.
    if constexpr (std::is_same_v<Unit, BRPWMOscillatorBankAudioUnit>) return rms(rig.left, 4096);
    // On a constant output peak and RMS are equal; a gap would mean ripple or an envelope that is
    // still moving.
    EXPECT_NEAR(peak(rig.left, 4096), rms(rig.left, 4096), 1e-6);
    return rms(rig.left, 4096);
}

// A 220 Hz sine note on a plain bank after `setUp`, `frames` long.
std::vector<float> sineNote(const std::function<void(Rig<BROscillatorBankAudioUnit>&)>& setUp, std::size_t frames,
                            std::uint32_t cycle = 512, float frequency = 220) {
    Rig<BROscillatorBankAudioUnit> rig;
    rig.table(sine);
    rig.instantEnvelope();
    // Runs after the table and envelope are set and before the note starts, so a case can override
    // either and its values hold from the first frame.
    setUp(rig);
    rig.unit->startNote(57, 127, frequency);
    rig.render(frames, cycle);
    return rig.left;
}
}  // namespace

TEST(BRBankAudioUnit, OneNoteSoundsAtHalfItsSquaredVelocityLevel) {
    // A voice squares velocity / 127, so velocity 64 gives 0.254 and, with the further factor of
    // 0.5, an expected level of 0.127.
    const double full = 0.5, half = 0.5 * (64.0 / 127) * (64.0 / 127);  // 0.254 of full scale
    EXPECT_NEAR(heldLevel<BROscillatorBankAudioUnit>(127), full, 1e-4);
    EXPECT_NEAR(heldLevel<BROscillatorBankAudioUnit>(64), half, 1e-4);
    EXPECT_NEAR(heldLevel<BRFMOscillatorBankAudioUnit>(127), full, 1e-4);
    EXPECT_NEAR(heldLevel<BRFMOscillatorBankAudioUnit>(64), half, 1e-4);
    EXPECT_NEAR(heldLevel<BRMorphingOscillatorBankAudioUnit>(127), full, 1e-4);
    EXPECT_NEAR(heldLevel<BRPhaseDistortionOscillatorBankAudioUnit>(127), full, 1e-4);
    EXPECT_NEAR(heldLevel<BRPhaseDistortionOscillatorBankAudioUnit>(64), half, 1e-4);
    // The pulse alternates instead of standing still, so its RMS over a fixed window is only close
    // to its level and the tolerance is wider.
    EXPECT_NEAR(heldLevel<BRPWMOscillatorBankAudioUnit>(127), full, 0.01);
    EXPECT_NEAR(heldLevel<BRPWMOscillatorBankAudioUnit>(64), half, 0.003);
}

TEST(BRBankAudioUnit, PitchBendMovesByItsSemitonesUpTo22050Hz) {
    // The expected pitch is 220 × 2^(bend / 12): 24 gives 880 Hz, -12 gives 110 Hz and 40 about
    // 2217 Hz on the direct path.
    const struct {
        const char* path;
        float bend;
        double expected;
    } cases[] = {
        {"direct", 24, 880},
        {"direct", -12, 110},
        {"direct", 40, 220 * std::exp2(40 / 12.0)},
        {"tree", 40, 880},  // held at 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bend));
        const auto s = sineNote(
            [&](auto& rig) {
                if (std::string(c.path) == "direct") {
                    rig.unit->setPitchBend(c.bend);
                } else {
                    rig.unit->auParameter(BRBankDSPKernel::pitchBendAddress)->setValue(c.bend);
                    // Renders one cycle before the note, so that the tree's value has arrived when
                    // the note starts. The silent frames stay at the front of the output, which
                    // the measurement skips by starting at 2048.
                    rig.render(512);
                }
            },
            22050);
        EXPECT_NEAR(frequency(s, 2048), c.expected, c.expected * 0.002);
    }
    // 10 kHz two octaves up is held at 22050 Hz: a cosine table read at half the rate alternates.
    Rig<BROscillatorBankAudioUnit> rig;
    // At this rate a sine would be read at its zero crossings and give silence; the cosine is read
    // at its peaks, +1 and -1, which makes the held frequency visible.
    rig.table(cosine);
    rig.instantEnvelope();
    rig.unit->setPitchBend(24);
    rig.unit->startNote(60, 127, 10000);
    rig.render(2048);
    // Ends one short of the 2048 rendered frames because each step also reads sample i + 1.
    for (std::size_t i = 1024; i < 2047; ++i) {
        ASSERT_NEAR(std::fabs(rig.left[i]), 0.5f, 1e-3f) << i;
        ASSERT_LT(rig.left[i] * rig.left[i + 1], 0) << i;
    }
}

TEST(BRBankAudioUnit, VibratoIsExactWhenFlatAndRunsAtItsRateAcrossCycles) {
    const auto plain = sineNote([](auto&) {}, 8192);
    // A rate without depth, or a depth without rate, must leave every sample identical, so the
    // comparison is with 0 and not with a tolerance.
    EXPECT_EQ(maxDifference(plain, sineNote([](auto& r) { r.unit->setVibratoRate(5); }, 8192)), 0.0f);
    EXPECT_EQ(maxDifference(plain, sineNote([](auto& r) { r.unit->setVibratoDepth(2); }, 8192)), 0.0f);
    const auto vibrato = [](auto& r) {
        r.unit->setVibratoDepth(1);
        r.unit->setVibratoRate(4);
    };
    // Two seconds hold eight vibrato periods at 4 Hz. Rendering them in cycles of 64 and 512 must
    // give the same sound, so the modulation may not restart or step at a cycle boundary.
    const auto at64 = sineNote(vibrato, 88200, 64, 1000);
    const auto at512 = sineNote(vibrato, 88200, 512, 1000);
    EXPECT_LT(maxDifference(at64, at512), 1e-5f);
    EXPECT_NEAR(vibratoRate(at512), 4.0, 0.3);
    // Shows that depth and rate together do move the sound; the exact comparisons above would also
    // pass if vibrato had no effect at all.
    EXPECT_GT(maxDifference(plain, sineNote(vibrato, 8192)), 0.1f);
}

TEST(BRBankAudioUnit, ARampLastsItsDurationAtAnyCycleSize) {
    for (std::uint32_t cycle : {64u, 512u}) {
        SCOPED_TRACE(cycle);
        Rig<BROscillatorBankAudioUnit> rig;
        // Ramps from the default of 0 to 100 over 4410 frames, 100 ms at 44.1 kHz.
        rig.unit->scheduleParameterBlock()(AUEventSampleTimeImmediate, 4410, BRBankDSPKernel::vibratoRateAddress, 100);
        std::size_t reached = 0;
        // `reached` becomes the start frame of the cycle that ends on the target: 4352 for cycles
        // of 64 and 4096 for cycles of 512, both within one cycle of 4410. It stays 0 if the
        // target is never met, and the check after the loop then fails.
        for (std::size_t t = 0; t < 20000 && !reached; t += cycle) {
            rig.render(cycle, cycle);
            const float v = rig.unit->kernel().value(BRBankDSPKernel::vibratoRateAddress);
            // In the first half of the ramp the value must be below half the target. With cycles
            // of 512 the last such check is at frame 2048, where a linear ramp reads about 46.4.
            if (t + cycle <= 2205) {
                EXPECT_LT(v, 50.0f);
            }
            if (v == 100.0f) reached = t;
        }
        EXPECT_NEAR(double(reached), 4410.0, cycle);
    }
}

TEST(BRBankAudioUnit, PulseWidthSetsTheDutyCycle) {
    for (float width : {0.5f, 0.25f, 0.8f}) {
        SCOPED_TRACE(width);
        Rig<BRPWMOscillatorBankAudioUnit> rig;
        rig.instantEnvelope();
        rig.unit->setPulseWidth(width);
        rig.unit->startNote(45, 127);  // 110 Hz
        rig.render(44100);
        double high = 0, sum = 0;
        // Skips the first 100 ms. The 39690 frames left hold about 99 periods of 110 Hz, so a cut
        // period at the end hardly shifts the shares.
        for (std::size_t i = 4410; i < rig.left.size(); ++i) {
            high += rig.left[i] > 0;
            sum += rig.left[i];
        }
        const double n = double(rig.left.size() - 4410);
        EXPECT_NEAR(high / n, width, 0.02);
        // A plain ±1 pulse of width 0.25 would average 0.25 - 0.75 = -0.5 before the level is
        // applied, so a mean near 0 at all three widths shows that the offset is taken out.
        EXPECT_NEAR(sum / n, 0.0, 0.01);  // no offset
    }
}

TEST(BRBankAudioUnit, FMWithIndexZeroIsAPlainOscillatorAtTheCarrier) {
    Rig<BRFMOscillatorBankAudioUnit> rig;
    rig.table(sine);
    rig.instantEnvelope();
    rig.unit->setCarrierMultiplier(2);
    rig.unit->setModulatingMultiplier(5);
    rig.unit->setModulationIndex(0);
    rig.unit->startNote(60, 127, 200);
    rig.render(22050);
    EXPECT_NEAR(frequency(rig.left, 1024), 400, 0.5);
    EXPECT_NEAR(partial(rig.left, 400, 1024), 0.5, 0.01);
    // The modulator runs at 200 × 5 = 1000 Hz, so 1400 Hz is where the first upper sideband of the
    // 400 Hz carrier would appear.
    EXPECT_LT(partial(rig.left, 1400, 1024), 1e-3);
}

TEST(BRBankAudioUnit, MorphIndexChoosesTheTable) {
    // Table w is a constant 0.1 × (w + 1), and the note halves it. Index 3 gives 0.4 / 2 = 0.2, 7
    // is held at 3, and 1.5 gives the mean of 0.2 and 0.3, halved to 0.125.
    const struct {
        const char* path;
        float index, level;
    } cases[] = {
        {"setter", 0, 0.05f}, {"setter", 3, 0.2f}, {"setter", 7, 0.2f}, {"setter", 1.5f, 0.125f}, {"tree", 1, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.index));
        Rig<BRMorphingOscillatorBankAudioUnit> rig;
        for (std::uint32_t w = 0; w < 4; ++w) {
            rig.unit->setupWaveform(w, 64);
            for (std::uint32_t i = 0; i < 64; ++i) rig.unit->setWaveform(w, 0.1f * float(w + 1), i);
        }
        rig.unit->setWaveform(7, 1.0f, 0);  // no such table: ignored
        rig.instantEnvelope();
        rig.unit->startNote(60, 127);
        rig.render(512);
        // The index changes while the note sounds, so the new value has to reach a voice that has
        // already started.
        if (std::string(c.path) == "setter")
            rig.unit->setIndex(c.index);
        else
            rig.unit->auParameter(8)->setValue(c.index);
        rig.render(1024);
        EXPECT_NEAR(rig.left.back(), c.level, 1e-4f);
    }
}

TEST(BRBankAudioUnit, PhaseDistortionZeroReadsTheTableUndistorted) {
    const auto plain = sineNote([](auto&) {}, 8192);
    const auto distorted = [](float amount) {
        Rig<BRPhaseDistortionOscillatorBankAudioUnit> rig;
        rig.table(sine);
        rig.instantEnvelope();
        rig.unit->setPhaseDistortion(amount);
        rig.unit->startNote(57, 127, 220);
        rig.render(8192);
        return rig.left;
    };
    // Two different sources read the sine here, so a small tolerance replaces an exact comparison.
    EXPECT_LT(maxDifference(plain, distorted(0)), 2e-3f);
    const auto bent = distorted(-0.6f);
    EXPECT_GT(maxDifference(plain, bent), 0.05f);
    EXPECT_NEAR(frequency(bent, 1024), 220, 0.5);
}

TEST(BRBankAudioUnit, ResetSilencesButKeepsTheVibratoClock) {
    Rig<BROscillatorBankAudioUnit> rig;
    rig.table(one);
    rig.unit->startNote(60, 127);
    rig.render(1000);
    const auto counter = rig.unit->kernel().frameCounter();
    EXPECT_EQ(counter, 1000u);
    // The envelope is left at its defaults, with a release of 0.1, yet the reset must cut the note
    // without a tail.
    rig.unit->reset();
    rig.render(512);
    EXPECT_EQ(rig.unit->kernel().activeNoteCount(), 0);
    EXPECT_EQ(rig.unit->kernel().frameCounter(), counter + 512);
    // Frame 1000 is the first one rendered after the reset.
    EXPECT_EQ(peak(rig.left, 1000), 0.0f);
}
