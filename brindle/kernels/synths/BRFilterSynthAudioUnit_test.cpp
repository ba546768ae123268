// The filter synths measured from their output.
#include "brindle/kernels/synths/BRFilterSynthAudioUnit.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "brindle/kernels/synths/testing/BRPolyTestRig.hpp"

namespace {
using namespace polytest;

// Fills the tables that the unit reads. The morph gets the same shape in all four, so its index
// makes no difference to tests that use this.
template <class Unit>
void tables(Rig<Unit>& rig, float (*shape)(double)) {
    if constexpr (std::is_same_v<Unit, BRMorphingOscillatorFilterSynthAudioUnit>) {
        for (std::uint32_t w = 0; w < 4; ++w) {
            rig.unit->setupWaveform(w, 1024);
            // i / 1024 runs from 0 to just under 1, so the table holds one cycle without repeating
            // its first point at the end.
            for (std::uint32_t i = 0; i < 1024; ++i) rig.unit->setWaveform(w, shape(i / 1024.0), i);
        }
    } else if constexpr (!std::is_same_v<Unit, BRPWMOscillatorFilterSynthAudioUnit>) {
        rig.table(shape);
    }
}

// One note through the filter: the left output after `setUp`.
template <class Unit>
std::vector<float> note(const std::function<void(Rig<Unit>&)>& setUp, std::uint8_t velocity, float hz,
                        std::size_t frames = 22050, std::uint32_t cycle = 512, float (*shape)(double) = saw) {
    Rig<Unit> rig;
    tables(rig, shape);
    rig.instantEnvelope();
    // Opens the filter before `setUp`, so a test hears a nearly unfiltered note unless it sets a
    // lower cutoff itself.
    rig.unit->setFilterCutoffFrequency(22050);
    setUp(rig);
    rig.unit->startNote(60, velocity, hz);
    rig.render(frames, cycle);
    return rig.left;
}

template <class Unit>
double heldLevel(std::uint8_t velocity) {
    // A table of ones is a signal at 0 Hz, which a low-pass filter lets through, so the level can
    // be read without the filter colouring it.
    const auto s = note<Unit>([](auto&) {}, velocity, 220, 8192, 512, one);
    return rms(s, 4096);
}

// How far a partial lies below the fundamental, in dB.
double below(const std::vector<float>& s, double fundamental, int harmonic) {
    // The fundamental is the numerator, so a larger result means a weaker partial: one at a tenth
    // of the fundamental gives 20 dB. Both are measured from frame 4410, 100 ms in.
    return 20 * std::log10(partial(s, fundamental, 4410) / partial(s, fundamental * harmonic, 4410));
}
}  // namespace

TEST(BRFilterSynthAudioUnit, OneOpenNoteSoundsAtHalfItsVelocityLevel) {
    // With the factor of 0.5 the two laws expect 0.127 and 0.252 at velocity 64, far enough apart
    // for the tolerances below to tell them from each other.
    const double squared = 0.5 * (64.0 / 127) * (64.0 / 127), linear = 0.5 * 64.0 / 127;  // 0.254 and 0.504
    EXPECT_NEAR(heldLevel<BROscillatorFilterSynthAudioUnit>(127), 0.5, 1e-3);
    EXPECT_NEAR(heldLevel<BROscillatorFilterSynthAudioUnit>(64), squared, 1e-3);
    EXPECT_NEAR(heldLevel<BRFMOscillatorFilterSynthAudioUnit>(127), 0.5, 1e-3);
    EXPECT_NEAR(heldLevel<BRFMOscillatorFilterSynthAudioUnit>(64), squared, 1e-3);
    EXPECT_NEAR(heldLevel<BRPhaseDistortionOscillatorFilterSynthAudioUnit>(64), squared, 1e-3);
    EXPECT_NEAR(heldLevel<BRMorphingOscillatorFilterSynthAudioUnit>(127), 0.5, 1e-3);
    EXPECT_NEAR(heldLevel<BRMorphingOscillatorFilterSynthAudioUnit>(64), squared, 1e-3);
    EXPECT_NEAR(heldLevel<BRPWMOscillatorFilterSynthAudioUnit>(127), 0.5, 0.02);
    EXPECT_NEAR(heldLevel<BRPWMOscillatorFilterSynthAudioUnit>(64), linear, 0.01);
}

TEST(BRFilterSynthAudioUnit, TheSpectrumFallsOffAboveTheCutoff) {
    using U = BROscillatorFilterSynthAudioUnit;
    const auto open = note<U>([](auto&) {}, 127, 110);
    // Differs from `open` in the cutoff alone. Subtracting the two results removes the natural
    // fall of the saw's partials and leaves the share of the filter.
    const auto closed = note<U>([](auto& r) { r.unit->setFilterCutoffFrequency(1000); }, 127, 110);
    EXPECT_NEAR(below(open, 110, 2), below(closed, 110, 2), 1.5);  // 220 Hz passes
    EXPECT_GT(below(closed, 110, 30) - below(open, 110, 30), 40);  // 3300 Hz is cut
    // Compares 660 Hz with 1320 Hz. A saw by itself loses about 6 dB over that octave, so a fall
    // of more than 12 needs the filter.
    EXPECT_GT(below(closed, 110, 12) - below(closed, 110, 6), 12);  // and falls on above
}

TEST(BRFilterSynthAudioUnit, KeyTrackingOpensTheFilterAbove130Hz) {
    const auto tracked = [](float amount) {
        // The setups differ in the tracking amount alone, so any difference between two notes
        // comes from it.
        return [amount](auto& r) {
            r.unit->setFilterCutoffFrequency(500);
            r.unit->setFilterKeyTracking(amount);
        };
    };
    using PWM = BRPWMOscillatorFilterSynthAudioUnit;
    using Morph = BRMorphingOscillatorFilterSynthAudioUnit;
    using Plain = BROscillatorFilterSynthAudioUnit;
    // At or below 130.81 Hz it adds nothing.
    EXPECT_EQ(maxDifference(note<PWM>(tracked(0), 127, 130.81f), note<PWM>(tracked(1), 127, 130.81f)), 0.0f);
    // 100 Hz is under the threshold, so the samples must be identical and not merely close.
    EXPECT_EQ(maxDifference(note<Morph>(tracked(0), 127, 100), note<Morph>(tracked(1), 127, 100)), 0.0f);
    // Above, the cutoff rises: the upper partials come through.
    EXPECT_GT(below(note<PWM>(tracked(0), 127, 440), 440, 9) - below(note<PWM>(tracked(1), 127, 440), 440, 9), 10);
    // A pulse with equal halves has odd partials only, so the PWM check needs an odd one, the 9th;
    // the saw that the morph reads has a 10th as well, at 4400 Hz.
    EXPECT_GT(below(note<Morph>(tracked(0), 127, 440), 440, 10) - below(note<Morph>(tracked(1), 127, 440), 440, 10), 10);
    // The members without key tracking ignore it.
    EXPECT_EQ(maxDifference(note<Plain>(tracked(0), 127, 440), note<Plain>(tracked(1), 127, 440)), 0.0f);
}

TEST(BRFilterSynthAudioUnit, FilterVelocityScalesTheEnvelopesReach) {
    using PWM = BRPWMOscillatorFilterSynthAudioUnit;
    // Attack and decay of 0 with sustain at 1 keep the filter envelope at its top for the whole
    // note. How far the filter opens from 300 Hz then depends on the note's velocity and the
    // amount alone.
    const auto reach = [](float velocityAmount) {
        return [velocityAmount](auto& r) {
            r.unit->setFilterCutoffFrequency(300);
            r.unit->setFilterEnvelopeStrength(1);
            r.unit->setFilterAttackDuration(0);
            r.unit->setFilterDecayDuration(0);
            r.unit->setFilterSustainLevel(1);
            r.unit->setFilterVelocity(velocityAmount);
        };
    };
    // Velocity 127: a scale of 1 whatever the amount, the filter fully open.
    const auto full = below(note<PWM>(reach(2), 127, 110), 110, 41);
    // The 41st partial of 110 Hz lies at 4510 Hz, far above the 300 Hz cutoff, so it is strong
    // only when the envelope opens the filter.
    EXPECT_NEAR(full, below(note<PWM>(reach(0), 127, 110), 110, 41), 0.5);
    // Velocity 64 at amount 2: about 0.008, barely past the cutoff; amount 0 keeps the full reach.
    EXPECT_GT(below(note<PWM>(reach(2), 64, 110), 110, 41) - full, 40);
    // The scale fits 1 + amount × (velocity / 127 - 1). At amount 2, velocity 127 gives 1, 64
    // about 0.008 and 32 about -0.5; at amount 0 it is 1 for every velocity.
    EXPECT_NEAR(below(note<PWM>(reach(0), 64, 110), 110, 41), full, 0.5);
    // Softer still, the scale is negative and closes the filter.
    EXPECT_LT(rms(note<PWM>(reach(2), 32, 110), 4410), 0.01 * rms(note<PWM>(reach(0), 32, 110), 4410));
}

TEST(BRFilterSynthAudioUnit, VibratoRunsAtItsRateAcrossCyclesAndTwiceAsFastInTheMorph) {
    const auto vibrato = [](auto& r) {
        r.unit->setVibratoDepth(1);
        r.unit->setVibratoRate(3);
    };
    using Plain = BROscillatorFilterSynthAudioUnit;
    using Morph = BRMorphingOscillatorFilterSynthAudioUnit;
    // A sine carries no upper partials to disturb the pitch measurement. Two seconds hold six
    // vibrato periods at 3 Hz, and the result may not depend on the cycle size.
    const auto plain64 = note<Plain>(vibrato, 127, 1000, 88200, 64, sine);
    EXPECT_LT(maxDifference(plain64, note<Plain>(vibrato, 127, 1000, 88200, 512, sine)), 1e-5f);
    EXPECT_NEAR(vibratoRate(plain64), 3.0, 0.3);
    const auto morph = note<Morph>(vibrato, 127, 1000, 88200, 64, sine);
    EXPECT_LT(maxDifference(morph, note<Morph>(vibrato, 127, 1000, 88200, 512, sine)), 1e-5f);
    // A set rate of 3 sounds as 6 Hz in the morph. The comparison above rules out the cycle size
    // as the cause.
    EXPECT_NEAR(vibratoRate(morph), 6.0, 0.3);
    const auto flat = note<Plain>([](auto&) {}, 127, 1000, 8192, 512, sine);
    EXPECT_EQ(maxDifference(flat, note<Plain>([](auto& r) { r.unit->setVibratoRate(5); }, 127, 1000, 8192, 512, sine)),
              0.0f);
    // The LFO flat at depth 0 too.
    EXPECT_EQ(maxDifference(flat, note<Plain>([](auto& r) { r.unit->setFilterLFORate(5); }, 127, 1000, 8192, 512, sine)),
              0.0f);
}

TEST(BRFilterSynthAudioUnit, TheLFOSweepsTheCutoff) {
    using Plain = BROscillatorFilterSynthAudioUnit;
    // One second holds two full sweeps of the cutoff at 2 Hz.
    const auto swept = note<Plain>(
        [](auto& r) {
            r.unit->setFilterCutoffFrequency(800);
            r.unit->setFilterLFODepth(1);
            r.unit->setFilterLFORate(2);
        },
        127, 110, 44100);
    // Brightness per 50 ms window rises and falls twice a second.
    std::vector<double> bright;
    // The condition admits whole windows only: 20 of them, 10 for each LFO period.
    for (std::size_t w = 0; w + 2205 <= swept.size(); w += 2205) {
        std::vector<float> part(swept.begin() + w, swept.begin() + w + 2205);
        // 1650 Hz is the 15th partial of 110 Hz and lies above the 800 Hz cutoff, so its strength
        // rises and falls as the cutoff moves.
        bright.push_back(partial(part, 1650));
    }
    const auto [lo, hi] = std::minmax_element(bright.begin(), bright.end());
    // Without a sweep the windows would be about equally bright and the ratio close to 1.
    EXPECT_GT(*hi / *lo, 4);
}

TEST(BRFilterSynthAudioUnit, PitchEnvelopeBendsOnlyWhereItsSemitonesAreSet) {
    // With no attack the note starts 12 semitones up, at 440 Hz, and the decay to a sustain of 0
    // brings it down to the played 220 Hz.
    const auto glide = [](auto& r) {
        r.unit->setPitchADSRSemitones(12);
        r.unit->setPitchAttackDuration(0);
        r.unit->setPitchDecayDuration(2);
        r.unit->setPitchSustainLevel(0);
    };
    using PWM = BRPWMOscillatorFilterSynthAudioUnit;
    // 132300 frames are three seconds, longer than the decay of 2, so the end of the note shows
    // the settled pitch.
    const auto s = note<PWM>(glide, 127, 220, 132300, 512, sine);
    // The pitch is already falling during the first 50 ms, so the bound is 380 and not 440.
    EXPECT_GT(frequency(std::vector<float>(s.begin(), s.begin() + 2205)), 380);
    EXPECT_NEAR(frequency(std::vector<float>(s.end() - 4410, s.end())), 220, 2);
    using Plain = BROscillatorFilterSynthAudioUnit;
    // Looks at the same first 50 ms in which PWM is bent; the plain oscillator must already be at
    // 220 Hz there.
    EXPECT_NEAR(frequency(note<Plain>(glide, 127, 220, 2205, 512, sine)), 220, 2);
}

TEST(BRFilterSynthAudioUnit, MonophonicAndLegatoChangeNothing) {
    using PWM = BRPWMOscillatorFilterSynthAudioUnit;
    const auto chord = [](bool flags) {
        Rig<PWM> rig;
        rig.unit->setFilterCutoffFrequency(2000);
        rig.unit->setIsMonophonic(flags);
        rig.unit->setIsLegato(flags);
        rig.unit->startNote(60, 100);
        rig.unit->startNote(64, 100);
        rig.render(2048);
        // Starts while two notes are sounding, the moment at which a monophonic mode would replace
        // them. Three active voices show that none was.
        rig.unit->startNote(67, 100);
        rig.render(4096);
        EXPECT_EQ(rig.unit->kernel().activeNoteCount(), 3);
        // The flag has no effect on the sound but must still read back as it was set.
        EXPECT_FLOAT_EQ(rig.unit->isLegato(), flags ? 1.0f : 0.0f);
        return rig.left;
    };
    EXPECT_EQ(maxDifference(chord(false), chord(true)), 0.0f);
}

TEST(BRFilterSynthAudioUnit, ResetSilencesButKeepsTheRunningIndex) {
    Rig<BROscillatorFilterSynthAudioUnit> rig;
    rig.table(one);
    rig.unit->startNote(60, 127);
    rig.render(700);
    EXPECT_EQ(rig.unit->kernel().frameCounter(), 700u);
    rig.unit->reset();
    rig.render(512);
    // 700 + 512 = 1212; a counter restarted by the reset would read 512.
    EXPECT_EQ(rig.unit->kernel().frameCounter(), 1212u);
    EXPECT_EQ(rig.unit->kernel().activeNoteCount(), 0);
    // Frame 700 is the first one after the reset, so even the start of a release tail would fail
    // here.
    EXPECT_EQ(peak(rig.left, 700), 0.0f);
}

TEST(BRFilterSynthAudioUnit, MemberValuesSetThroughTheTreeBeforeAllocationSound) {
    // Morph index 3 and a phase distortion set before render resources exist.
    Rig<BRMorphingOscillatorFilterSynthAudioUnit> morph(false);
    // The rig was built with false, which leaves allocation to the test, so tables and values go
    // in first.
    for (std::uint32_t w = 0; w < 4; ++w) {
        morph.unit->setupWaveform(w, 64);
        for (std::uint32_t i = 0; i < 64; ++i) morph.unit->setWaveform(w, 0.1f * float(w + 1), i);
    }
    morph.unit->auParameter(18)->setValue(3);
    morph.unit->auParameter(BRFilterSynthDSPKernel::filterCutoffFrequencyAddress)->setValue(22050);
    morph.instantEnvelope();
    // Allocation comes after the values are set and must carry them over to the kernel that
    // renders.
    ASSERT_TRUE(morph.unit->allocateRenderResourcesAndReturnError(nullptr));
    morph.unit->startNote(60, 127);
    morph.render(4096);
    // The fourth table is a constant 0.4, which the note halves to 0.2. An index left at 0 would
    // give 0.05.
    EXPECT_NEAR(morph.left.back(), 0.2f, 1e-3f);

    Rig<BRFMOscillatorFilterSynthAudioUnit> fm(false);
    fm.table(sine);
    fm.unit->auParameter(18)->setValue(3);  // carrier ×3
    fm.unit->auParameter(20)->setValue(0);  // no modulation
    fm.unit->setFilterCutoffFrequency(22050);
    fm.instantEnvelope();
    ASSERT_TRUE(fm.unit->allocateRenderResourcesAndReturnError(nullptr));
    fm.unit->startNote(60, 127, 200);
    fm.render(22050);
    // 200 × 3 = 600 Hz shows that the carrier value survived allocation; with no modulation there
    // are no sidebands to disturb the measurement.
    EXPECT_NEAR(frequency(fm.left, 2048), 600, 1);
}
