// What every generator kernel shares: defaults and bounds (or none), the started state after
// creation and after the `init` of render-resource allocation, the 8-frame ramp step aligned to
// the buffer, zeros while stopped, the same sample on every channel, finite output at the ends of
// the ranges, and an allocation-free render.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "brindle/kernels/generators/BRBrownianNoiseDSP.hpp"
#include "brindle/kernels/generators/BRDripDSP.hpp"
#include "brindle/kernels/generators/BRFMOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRMetalBarDSP.hpp"
#include "brindle/kernels/generators/BRMorphingOscillatorDSP.hpp"
#include "brindle/kernels/generators/BROscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPWMOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPhaseDistortionOscillatorDSP.hpp"
#include "brindle/kernels/generators/BRPhaseLockedVocoderDSP.hpp"
#include "brindle/kernels/generators/BRPinkNoiseDSP.hpp"
#include "brindle/kernels/generators/BRPluckedStringDSP.hpp"
#include "brindle/kernels/generators/BRVocalTractDSP.hpp"
#include "brindle/kernels/generators/BRWhiteNoiseDSP.hpp"
#include "brindle/kernels/generators/testing/BRGeneratorFixtures.hpp"
#include "brindle/kernels/stk/BRClarinetDSP.hpp"
#include "brindle/kernels/stk/BRFluteDSP.hpp"
#include "brindle/kernels/stk/BRRhodesPianoDSP.hpp"
#include "brindle/kernels/stk/BRShakerDSP.hpp"
#include "brindle/kernels/stk/BRTubularBellsDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Built once, on the first call, and shared by all the tests. The order of the entries matters:
// the settings after the list address them by position, so an entry inserted in the middle shifts
// those indices.
const std::vector<BRGeneratorCase>& allGenerators() {
    static const std::vector<BRGeneratorCase> cases = [] {
        std::vector<BRGeneratorCase> c = {
            {"oscillator", createOscillatorDSP, BROscillatorDSP::kParameters, 4, false, BRSendSineTable,
             {{3, 2, 1.11f}, {1, 20, 10}, {2, -5000, -1000}}},
            {"fmOscillator", createFMOscillatorDSP, BRFMOscillatorDSP::kParameters, 5, false, BRSendSineTable,
             {{3, 2000, 1000}, {4, 20, 10}}},
            {"pwmOscillator", createPWMOscillatorDSP, BRPWMOscillatorDSP::kParameters, 5, false,
             [](BRDSPBase& k, bool after) {
                 // The width reads 0 until it is sent, and a pulse of no width makes no sound.
                 if (!after) k.setParameter(2, 0.5f, true);  // as its node does
             },
             {{4, 2, 2}, {2, 3, 3}, {1, 20, 20}}},
            {"phaseDistortionOscillator", createPhaseDistortionOscillatorDSP,
             BRPhaseDistortionOscillatorDSP::kParameters, 5, false, BRSendSineTable, {{4, 2, 2}, {2, -7, -7}}},
            {"morphingOscillator", createMorphingOscillatorDSP, BRMorphingOscillatorDSP::kParameters, 5, false,
             BRSendMorphTables, {{4, 2, 1.11f}, {1, 2, 1}, {2, -1, 0}, {2, 1000, 1000}, {0, 30000, 22050}}},
            {"whiteNoise", createWhiteNoiseDSP, BRWhiteNoiseDSP::kParameters, 1, true, nullptr, {{0, 2, 1}, {0, -0.5f, 0}}},
            {"pinkNoise", createPinkNoiseDSP, BRPinkNoiseDSP::kParameters, 1, true, nullptr, {{0, 2, 1}}},
            {"brownianNoise", createBrownianNoiseDSP, BRBrownianNoiseDSP::kParameters, 1, true, nullptr, {{0, 2, 1}}},
            {"metalBar", createMetalBarDSP, BRMetalBarDSP::kParameters, 7, true, BRStrike,
             {{5, 2000, 1000}, {0, 2.5f, 2.5f}, {1, 0, 1}}},
            {"drip", createDripDSP, BRDripDSP::kParameters, 7, true, BRStrike, {{0, -3, 0}, {3, 30000, 22000}}},
            {"pluckedString", createPluckedStringDSP, BRPluckedStringDSP::kParameters, 2, true, BRStrike,
             {{1, 5, 5}, {0, -20, -20}}},
            {"vocalTract", createVocalTractDSP, BRVocalTractDSP::kParameters, 5, false, nullptr, {{1, -1, -1}, {4, 3, 3}}},
            {"phaseLockedVocoder", createPhaseLockedVocoderDSP, BRPhaseLockedVocoderDSP::kParameters, 3, true,
             BRSendAudioFile, {{2, 1500, 1000}, {1, 2, 1}, {0, -1, 0}}, /*rampsFromZero*/ true},
            {"clarinet", createClarinetDSP, BRClarinetDSP::kParameters, 2, true, BRStrike, {{0, 30000, 30000}}},
            {"flute", createFluteDSP, BRFluteDSP::kParameters, 2, true, BRStrike, {{1, 5, 5}}},
            {"rhodesPiano", createRhodesPianoDSP, BRRhodesPianoDSP::kParameters, 2, true, BRStrike, {{0, -5, -5}}},
            {"tubularBells", createTubularBellsDSP, BRTubularBellsDSP::kParameters, 2, true, BRStrike, {{1, 3, 3}}},
            {"shaker", createShakerDSP, {}, BRGeneratorCase::kNoRampDuration, true, BRStrike, {{0, 7, 0}, {1, 0.9f, 0}}},
        };
        // Entries 13 to 17 are the five stk kernels, from clarinet to shaker; the flag exempts
        // them from the check that both channels carry the same sample.
        for (std::size_t i = 13; i < 18; ++i) c[i].alternateTicks = true;
        // The four pitched stk kernels store what they are sent without bounds (the clarinet keeps
        // a frequency of 30000), so the ends of their ranges have to be spelled out for the range
        // test.
        for (std::size_t i = 13; i < 17; ++i) {
            c[i].sentHigh = {{0, 4000}, {1, 1}};
            c[i].sentLow = {{0, 20}, {1, 0}};
        }
        // The shaker has no parameter table to take limits from, so only these sent values drive
        // it. It gets no low set and runs the lower pass as prepared.
        c[17].sentHigh = {{0, 22}, {1, 1}};
        // Address 2, the pulse width, starts from 0 and not from the default in its table.
        c[2].zeroRamp = 2;
        // These kernels also have parameters without bounds, which the range test would otherwise
        // leave at their starting values.
        c[2].sentHigh = {{0, 20000}, {1, 1}, {2, 1}, {3, 1000}, {4, 2}};
        c[2].sentLow = {{0, 0}, {2, 0}, {3, -1000}, {4, 0}};
        c[3].sentHigh = {{0, 20000}, {1, 1}, {2, 1}, {3, 1000}, {4, 2}};
        c[3].sentLow = {{0, 0}, {2, -1}, {3, -1000}, {4, 0}};
        c[10].sentHigh = {{0, 20000}, {1, 1}};
        c[10].sentLow = {{0, 0}, {1, 0}};
        c[11].sentHigh = {{0, 2000}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
        c[11].sentLow = {{0, 20}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
        return c;
    }();
    return cases;
}

// The kernel as its unit leaves it ready to sound: tables sent, allocated, started, struck.
BRKernelHarness sounding(const BRGeneratorCase& k, std::uint32_t maxFrames = 4096) {
    // The order counts: tables go in before the harness allocates, since init or reset binds them;
    // start() comes after, since an oscillator's init stops the kernel; the second prepare strikes
    // the kernel once it is running.
    BRDSPBase* dsp = k.factory(2, 44100);
    if (k.prepare) k.prepare(*dsp, false);
    BRKernelHarness h(dsp, 2, maxFrames);
    h.kernel->start();
    if (k.prepare) k.prepare(*h.kernel, true);
    return h;
}

// Each address is read at its start, pushed past its upper bound, then sent a NaN. The listed
// clamps follow, in order, with the lower bounds and the exact stored values.
TEST(BRGeneratorKernels, ParametersStartAtDefaultsAndKeepTheirBoundsOrNone) {
    for (const auto& k : allGenerators()) {
        SCOPED_TRACE(k.name);
        BRKernelHarness h(k.factory(2, 44100));
        BRDSPBase& dsp = *h.kernel;
        for (AUParameterAddress a = 0; a < k.parameters.size(); ++a) {
            const BRKernelParameter& p = k.parameters[a];
            // Three cases: a kernel whose ramps all begin at 0, a single address that does (the
            // pulse width), and otherwise the default from the table.
            const float initial = k.rampsFromZero ? 0.0f : (k.zeroRamp == int(a) ? 0.0f : p.defaultValue);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), initial) << a;
            // A bounded value is sent one above its limit, so the drip's address 3 gets 22001 and
            // must read 22000; an unbounded one must give back 12345 unchanged.
            dsp.setParameter(a, p.clamps ? p.upper + 1 : 12345.0f, true);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), p.clamps ? p.upper : 12345.0f) << a;
            // The NaN must leave the value just stored, not return the parameter to its default.
            dsp.setParameter(a, std::numeric_limits<float>::quiet_NaN(), true);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), p.clamps ? p.upper : 12345.0f) << "a NaN is refused";
        }
        for (const auto& c : k.clamps) {
            dsp.setParameter(c.address, c.value, true);
            EXPECT_FLOAT_EQ(dsp.getParameter(c.address), c.stored) << c.address << " " << c.value;
        }
        // The ramp duration reads back in seconds, fractions included.
        if (k.rampDurationAddress != BRGeneratorCase::kNoRampDuration) {
            // The starting ramp is 10000 frames, about 0.227 s at 44100 Hz; the vocoder starts
            // with none.
            EXPECT_FLOAT_EQ(dsp.getParameter(k.rampDurationAddress), k.rampsFromZero ? 0.0f : 10000.0f / 44100);
            dsp.setParameter(k.rampDurationAddress, 0.5f, false);
            EXPECT_FLOAT_EQ(dsp.getParameter(k.rampDurationAddress), 0.5f);
        }
        // Address 40 lies beyond every table here and its ramp duration, so the write must be
        // dropped and the read give 0.
        dsp.setParameter(40, 3, true);
        EXPECT_EQ(dsp.getParameter(40), 0.0f);
    }
}

// Checks the started flag twice: as the factory leaves it, and after a second init and reset like
// those of allocation.
TEST(BRGeneratorKernels, StartedStateAfterCreationAndAfterTheSecondInit) {
    for (const auto& k : allGenerators()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<BRDSPBase> dsp(k.factory(2, 44100));
        EXPECT_EQ(dsp->isPlaying(), k.playsFromCreation);
        // Starting first makes the init visible: an oscillator must fall back to stopped, while a
        // noise or struck kernel must stay started.
        dsp->start();
        dsp->init(2, 44100);
        dsp->reset();
        EXPECT_EQ(dsp->isPlaying(), k.playsFromCreation) << "after the allocation's init";
    }
}

// Steps are counted from the start of the buffer, not from the frame where a render segment
// begins.
TEST(BRGeneratorKernels, ARampedValueIsTakenUpAtTheNextEightFrameStepOfTheBuffer) {
    for (const auto& k : allGenerators()) {
        if (k.parameters.empty() || k.rampDurationAddress == BRGeneratorCase::kNoRampDuration) continue;
        SCOPED_TRACE(k.name);
        BRKernelHarness h = sounding(k);
        BRDSPBase& dsp = *h.kernel;
        const float before = dsp.getParameter(0);
        const BRKernelParameter& p = k.parameters[0];
        // Moves by a quarter, downwards when the upper bound is in the way: a noise amplitude of 1
        // goes to 0.75, a frequency of 440 to 440.25.
        const float v = p.clamps && before + 0.25f > p.upper ? before - 0.25f : before + 0.25f;
        dsp.setParameter(0, v, false);
        // process() is called directly to choose the offset, so the buffers have to be set by
        // hand.
        dsp.setBuffers(h.in.get(), h.out.get());
        dsp.process(5, 3);  // positions 3 … 7 after an event at 3: no step
        EXPECT_FLOAT_EQ(dsp.getParameter(0), before);
        // Frame 8 is a multiple of eight, so this single frame takes the step, and the value must
        // arrive in full.
        dsp.process(1, 8);
        EXPECT_FLOAT_EQ(dsp.getParameter(0), v);
    }
}

TEST(BRGeneratorKernels, ZerosWhileStoppedAndTheSameSampleOnEveryChannelWhilePlaying) {
    for (const auto& k : allGenerators()) {
        SCOPED_TRACE(k.name);
        BRKernelHarness h = sounding(k);
        h.fillConstant(0.7f);  // input is never used
        h.render(2048);
        double peak = 0;
        for (std::uint32_t i = 0; i < 2048; ++i) {
            // Exact equality, because one computed sample is copied to both channels.
            if (!k.alternateTicks) {
                ASSERT_EQ(h.output(0)[i], h.output(1)[i]) << i;
            }
            peak = std::max(peak, double(std::fabs(h.output(0)[i])));
        }
        // Without this a silent kernel would pass the comparison above, as two channels of zeros
        // are equal.
        EXPECT_GT(peak, 1e-4) << "it sounds";
        h.kernel->stop();
        h.render(512);
        for (std::uint32_t i = 0; i < 512; ++i) ASSERT_EQ(h.output(0)[i], 0.0f) << i;
        // A mono list gets its one buffer and no other.
        BRDSPBase* mono = k.factory(1, 44100);
        // The mono kernel needs the same two stages of preparation, before allocation and after
        // the start.
        if (k.prepare) k.prepare(*mono, false);
        BRKernelHarness one(mono, 1, 512, 1);
        one.kernel->start();
        if (k.prepare) k.prepare(*one.kernel, true);
        one.render(512);
        for (std::uint32_t i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(one.output(0)[i]));
    }
}

// Runs each kernel twice, with its parameters at the upper and then at the lower ends.
TEST(BRGeneratorKernels, StaysFiniteAtTheEndsOfItsRangesAndRendersWithoutAllocating) {
    for (const auto& k : allGenerators()) {
        SCOPED_TRACE(k.name);
        for (bool upper : {true, false}) {
            BRKernelHarness h = sounding(k, 512);
            for (AUParameterAddress a = 0; a < k.parameters.size(); ++a) {
                const BRKernelParameter& p = k.parameters[a];
                // Only bounded parameters have limits to go to; the others take the values listed
                // for the case just below.
                if (p.clamps) h.kernel->setParameter(a, upper ? p.upper : p.lower, false);
            }
            for (const auto& [address, value] : upper ? k.sentHigh : k.sentLow) h.kernel->setParameter(address, value, false);
            // One block lets the new values reach the module, so that the strike that follows is
            // computed with them.
            h.render(512);
            if (k.prepare) k.prepare(*h.kernel, true);
            // Counting starts after the tables, strikes and setup, which are free to allocate; the
            // 40 blocks below make 20480 frames, about 0.46 s.
            AllocationCounter counter;
            double peak = 0;
            for (int n = 0; n < 40; ++n) {
                h.render(512);
                for (std::uint32_t c = 0; c < 2; ++c)
                    for (std::uint32_t i = 0; i < 512; ++i) {
                        ASSERT_TRUE(std::isfinite(h.output(c)[i])) << (upper ? "upper" : "lower");
                        peak = std::max(peak, double(std::fabs(h.output(c)[i])));
                    }
            }
            h.kernel->stop();
            // The stopped path is rendered while the counter is still running, so it too must not
            // allocate.
            h.render(512);
            EXPECT_EQ(counter.count(), 0u);
            // A loose ceiling against runaway feedback; it leaves room for the oscillators that
            // allow an amplitude of 10.
            EXPECT_LT(peak, 100.0) << (upper ? "upper" : "lower");
        }
    }
}

}  // namespace
