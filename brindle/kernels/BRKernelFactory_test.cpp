// What every node kernel shares: parameter addresses, defaults and bounds, the ramp duration
// address, the 8-frame ramp step aligned to the buffer, bypass, mono streams, channel separation,
// stability at the ends of the ranges and an allocation-free render; and which module field each
// parameter of the resonant and modelled filters drives.
#include "brindle/kernels/BRKernelFactory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <span>

#include "brindle/kernels/delays/BRModulatedDelayDSP.hpp"
#include "brindle/kernels/delays/BRStereoDelayDSP.hpp"
#include "brindle/kernels/dynamics/BRBitCrusherDSP.hpp"
#include "brindle/kernels/dynamics/BRClipperDSP.hpp"
#include "brindle/kernels/dynamics/BRDynamicRangeCompressorDSP.hpp"
#include "brindle/kernels/dynamics/BRTanhDistortionDSP.hpp"
#include "brindle/kernels/filters/BRBandPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRBandRejectButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRDCBlockDSP.hpp"
#include "brindle/kernels/filters/BREqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRHighPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRHighShelfParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRLowPassButterworthFilterDSP.hpp"
#include "brindle/kernels/filters/BRLowShelfParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRPeakingParametricEqualizerFilterDSP.hpp"
#include "brindle/kernels/filters/BRToneComplementFilterDSP.hpp"
#include "brindle/kernels/filters/BRToneFilterDSP.hpp"
#include "brindle/kernels/gain/BRBoosterDSP.hpp"
#include "brindle/kernels/gain/BRStereoFieldLimiterDSP.hpp"
#include "brindle/kernels/modulation/BRAutoPannerDSP.hpp"
#include "brindle/kernels/modulation/BRAutoWahDSP.hpp"
#include "brindle/kernels/modulation/BRPannerDSP.hpp"
#include "brindle/kernels/modulation/BRPhaserDSP.hpp"
#include "brindle/kernels/modulation/BRPitchShifterDSP.hpp"
#include "brindle/kernels/modulation/BRTremoloDSP.hpp"
#include "brindle/kernels/resonant/BRFormantFilterDSP.hpp"
#include "brindle/kernels/resonant/BRKorgLowPassFilterDSP.hpp"
#include "brindle/kernels/resonant/BRModalResonanceFilterDSP.hpp"
#include "brindle/kernels/resonant/BRMoogLadderDSP.hpp"
#include "brindle/kernels/resonant/BRResonantFilterDSP.hpp"
#include "brindle/kernels/resonant/BRRolandTB303FilterDSP.hpp"
#include "brindle/kernels/resonant/BRStringResonatorDSP.hpp"
#include "brindle/kernels/resonant/BRThreePoleLowpassFilterDSP.hpp"
#include "brindle/kernels/reverbs/BRChowningReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRCombFilterReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRConvolutionDSP.hpp"
#include "brindle/kernels/reverbs/BRCostelloReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRFlatFrequencyResponseReverbDSP.hpp"
#include "brindle/kernels/reverbs/BRVariableDelayDSP.hpp"
#include "brindle/kernels/reverbs/BRZitaReverbDSP.hpp"
#include "brindle/kernels/testing/BRKernelHarness.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Bit flags that the tests check with `&` to decide which kernels they cover. Without
// `kSeparateChannels` a kernel is left out of the channel separation test; with `kChunked` it is
// left out of the test for steps aligned to the buffer, as its steps count from the start of the
// call.
enum Traits : unsigned {
    kNone = 0,
    kSeparateChannels = 1,  // two mono instances: a channel never leaks into another
    kChunked = 2,           // ramps advance per 8-frame chunk of the call, not of the buffer
};

// One row of the kernel table. The span does not own its entries, so it must point at a table that
// outlives the tests, and an entry's index in it is used as the parameter's address. Where the
// span is empty, `rampDurationAddress` is 0 and is not used.
struct KernelCase {
    const char* name;
    BRDSPBase* (*factory)(int, double);
    std::span<const BRKernelParameter> parameters;
    AUParameterAddress rampDurationAddress;
    unsigned traits;
};

// Builds the row for a kernel whose ramp duration address comes directly after its last parameter:
// with three parameters at 0 to 2 the duration is at 3. It also claims separate channels, so a
// kernel that mixes its channels needs a row written out by hand.
template <class K>
KernelCase mono(const char* name, BRDSPBase* (*factory)(int, double)) {
    return {name, factory, K::kParameters, std::size(K::kParameters), kSeparateChannels};
}

// Built once, on the first call, and shared by the tests that loop over it. A kernel added here is
// therefore checked for defaults, bypass, mono streams, stability and allocations without further
// code; its parameter span and traits decide whether the remaining loops include it.
const std::vector<KernelCase>& allKernels() {
    static const std::vector<KernelCase> cases = {
        mono<BRLowShelfParametricEqualizerFilterDSP>("lowShelf", createLowShelfParametricEqualizerFilterDSP),
        mono<BRHighShelfParametricEqualizerFilterDSP>("highShelf", createHighShelfParametricEqualizerFilterDSP),
        mono<BRPeakingParametricEqualizerFilterDSP>("peaking", createPeakingParametricEqualizerFilterDSP),
        mono<BREqualizerFilterDSP>("equalizer", createEqualizerFilterDSP),
        mono<BRLowPassButterworthFilterDSP>("butterworthLowPass", createLowPassButterworthFilterDSP),
        mono<BRHighPassButterworthFilterDSP>("butterworthHighPass", createHighPassButterworthFilterDSP),
        mono<BRBandPassButterworthFilterDSP>("butterworthBandPass", createBandPassButterworthFilterDSP),
        mono<BRBandRejectButterworthFilterDSP>("butterworthBandReject", createBandRejectButterworthFilterDSP),
        mono<BRToneFilterDSP>("tone", createToneFilterDSP),
        mono<BRToneComplementFilterDSP>("toneComplement", createToneComplementFilterDSP),
        {"dcBlock", createDCBlockDSP, {}, 0, kSeparateChannels},
        mono<BRResonantFilterDSP>("resonant", createResonantFilterDSP),
        mono<BRModalResonanceFilterDSP>("modal", createModalResonanceFilterDSP),
        mono<BRStringResonatorDSP>("stringResonator", createStringResonatorDSP),
        mono<BRFormantFilterDSP>("formant", createFormantFilterDSP),
        mono<BRMoogLadderDSP>("moogLadder", createMoogLadderDSP),
        mono<BRKorgLowPassFilterDSP>("korgLowPass", createKorgLowPassFilterDSP),
        mono<BRRolandTB303FilterDSP>("tb303", createRolandTB303FilterDSP),
        mono<BRThreePoleLowpassFilterDSP>("threePole", createThreePoleLowpassFilterDSP),
        {"chowning", createChowningReverbDSP, {}, 0, kSeparateChannels},
        {"costello", createCostelloReverbDSP, BRCostelloReverbDSP::kParameters, 2, kNone},
        {"zita", createZitaReverbDSP, BRZitaReverbDSP::kParameters, 10, kNone},
        mono<BRFlatFrequencyResponseReverbDSP>("flatReverb", createFlatFrequencyResponseReverbDSP),
        mono<BRCombFilterReverbDSP>("combReverb", createCombFilterReverbDSP),
        mono<BRVariableDelayDSP>("variableDelay", createVariableDelayDSP),
        {"convolution", createConvolutionDSP, {}, 0, kSeparateChannels},
        {"phaser", createPhaserDSP, BRPhaserDSP::kParameters, 9, kNone},
        {"tremolo", createTremoloDSP, BRTremoloDSP::kParameters, 2, kNone},
        {"autoPanner", createAutoPannerDSP, BRAutoPannerDSP::kParameters, 2, kNone},
        mono<BRAutoWahDSP>("autoWah", createAutoWahDSP),
        mono<BRPitchShifterDSP>("pitchShifter", createPitchShifterDSP),
        {"panner", createPannerDSP, BRPannerDSP::kParameters, 1, kNone},
        mono<BRDynamicRangeCompressorDSP>("compressor", createDynamicRangeCompressorDSP),
        mono<BRTanhDistortionDSP>("tanhDistortion", createTanhDistortionDSP),
        mono<BRClipperDSP>("clipper", createClipperDSP),
        mono<BRBitCrusherDSP>("bitCrusher", createBitCrusherDSP),
        {"booster", createBoosterDSP, BRBoosterDSP::kParameters, 2, kNone},
        {"stereoFieldLimiter", createStereoFieldLimiterDSP, BRStereoFieldLimiterDSP::kParameters, 1, kNone},
        {"stereoDelay", createStereoDelayDSP, BRStereoDelayDSP::kParameters, 4, kChunked},
        {"chorus", createChorusDSP, BRModulatedDelayDSP::kChorusParameters, 4, kChunked},
        {"flanger", createFlangerDSP, BRModulatedDelayDSP::kFlangerParameters, 4, kChunked},
    };
    return cases;
}

// The fixed seed makes a failure repeatable. Samples stay within ±0.5, which is the input level
// behind the peak limit in the stability test.
void fillNoise(BRKernelHarness& h, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    h.fill([&](std::uint32_t, std::uint32_t) { return d(rng); });
}

// A value inside the bounds that differs from the default.
float otherValue(const BRKernelParameter& p) {
    if (!p.clamps) return p.defaultValue + 0.25f;
    const float mid = (p.lower + p.upper) / 2;
    // The default may sit exactly in the middle, and then the point a quarter of the way up is
    // taken: bounds 0 and 1 with default 0.5 give 0.25. The bounds must differ for this to work.
    return mid != p.defaultValue ? mid : (p.lower + mid) / 2;
}

// The defaults are read before anything is set, and nothing is rendered, so the values are set as
// immediate to be readable straight away. The order of the sets matters: the NaN comes last and
// must leave the value of the set before it, which is the upper bound, or 3 for a parameter
// without bounds.
TEST(BRKernelFactoryTest, ParametersStartAtDefaultsAndHoldTheirBounds) {
    for (const auto& k : allKernels()) {
        SCOPED_TRACE(k.name);
        BRKernelHarness h(k.factory(2, 44100));
        BRDSPBase& dsp = *h.kernel;
        for (AUParameterAddress a = 0; a < k.parameters.size(); ++a) {
            const BRKernelParameter& p = k.parameters[a];
            SCOPED_TRACE(a);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), p.defaultValue);
            dsp.setParameter(a, p.clamps ? p.lower - 1000 : -3.0f, true);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), p.clamps ? p.lower : -3.0f);
            dsp.setParameter(a, p.clamps ? p.upper + 1000 : 3.0f, true);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), p.clamps ? p.upper : 3.0f);
            dsp.setParameter(a, std::numeric_limits<float>::quiet_NaN(), true);
            EXPECT_FLOAT_EQ(dsp.getParameter(a), p.clamps ? p.upper : 3.0f) << "a NaN is refused";
        }
        if (!k.parameters.empty()) {
            // The duration starts at 10000 samples and is read in seconds, so about 0.227 at this
            // rate.
            EXPECT_FLOAT_EQ(dsp.getParameter(k.rampDurationAddress), 10000.0f / 44100.0f);
            // Seconds become samples in single precision: 44100 × 0.01f rounds to 441, not 440.
            const struct {
                float seconds;
                int samples;
            } durations[] = {{0.5f, 22050}, {0.01f, 441}, {0.02f, 882}, {0.0f, 0}};
            for (const auto& d : durations) {
                // 0.01f lies slightly below 0.01, so its product with 44100 in double precision is
                // about 440.99999 and would be cut to 440. The value read back is the whole number
                // of samples divided by the rate, and it is there without a render even though the
                // set is not immediate.
                dsp.setParameter(k.rampDurationAddress, d.seconds, false);
                EXPECT_FLOAT_EQ(dsp.getParameter(k.rampDurationAddress), static_cast<float>(d.samples / 44100.0))
                    << d.seconds;
            }
        }
        // Address 50 lies beyond all the tables above. Setting it must store nothing, which
        // reading 0 instead of 7 shows.
        dsp.setParameter(50, 7.0f, true);
        EXPECT_EQ(dsp.getParameter(50), 0.0f);
        for (AUParameterAddress a = 0; a < 4 && k.parameters.empty(); ++a) EXPECT_EQ(dsp.getParameter(a), 0.0f);
    }
}

// Opens a kit-module kernel's module instances to the test.
template <class K>
struct ModuleProbe : K {
    using K::modules;
};

// Hides the kernel and module types behind functions, so that kernels with different modules fit
// in one array and one loop can check them.
struct FieldCase {
    const char* name;
    std::function<BRDSPBase*()> make;
    // The module fields of one instance, each at the address that should drive it.
    std::function<std::vector<float>(BRDSPBase&, std::size_t instance)> fields;
    std::span<const BRKernelParameter> parameters;
    double cutoffOffset = 0;  // added to address 0 on its way to the module
};

template <class K, class M>
FieldCase fieldCase(const char* name, std::vector<float> (*fields)(const M&), double cutoffOffset = 0) {
    // The kernel is constructed as the probe type itself and not through its factory: `fields`
    // casts the base reference down to `ModuleProbe<K>`, which is undefined for an object created
    // as a plain `K`. The module type has to be named by the caller, since it cannot be deduced
    // from a lambda.
    return {name, [] { return static_cast<BRDSPBase*>(new ModuleProbe<K>); },
            [fields](BRDSPBase& k, std::size_t i) { return fields(*static_cast<ModuleProbe<K>&>(k).modules[i]); },
            K::kParameters, cutoffOffset};
}

TEST(BRKernelFactoryTest, EachParameterDrivesItsModuleFieldInBothInstances) {
    const FieldCase cases[] = {
        fieldCase<BRResonantFilterDSP, sp_reson>("resonant", [](const sp_reson& m) { return std::vector{m.freq, m.bw}; }),
        fieldCase<BRModalResonanceFilterDSP, sp_mode>("modal", [](const sp_mode& m) { return std::vector{m.freq, m.q}; }),
        fieldCase<BRStringResonatorDSP, sp_streson>(
            "stringResonator", [](const sp_streson& m) { return std::vector{m.freq, m.fdbgain}; }),
        fieldCase<BRFormantFilterDSP, sp_fofilt>(
            "formant", [](const sp_fofilt& m) { return std::vector{m.freq, m.atk, m.dec}; }),
        fieldCase<BRMoogLadderDSP, sp_moogladder>(
            "moogLadder", [](const sp_moogladder& m) { return std::vector{m.freq, m.res}; }),
        fieldCase<BRKorgLowPassFilterDSP, sp_wpkorg35>(
            "korgLowPass", [](const sp_wpkorg35& m) { return std::vector{m.cutoff, m.res, m.saturation}; }, -0.0001),
        fieldCase<BRRolandTB303FilterDSP, sp_tbvcf>(
            "tb303", [](const sp_tbvcf& m) { return std::vector{m.fco, m.res, m.dist, m.asym}; }),
        fieldCase<BRThreePoleLowpassFilterDSP, sp_lpf18>(
            "threePole", [](const sp_lpf18& m) { return std::vector{m.dist, m.cutoff, m.res}; }),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BRKernelHarness h(c.make());
        // A different value at every address (and none at its default), so a swap or a miss shows.
        std::vector<float> set;
        for (AUParameterAddress a = 0; a < c.parameters.size(); ++a) {
            const BRKernelParameter& p = c.parameters[a];
            // Places the values at 30 %, 47 %, 64 % and 81 % of the range for addresses 0 to 3. A
            // fifth parameter would still fit at 98 %, but a sixth would land at 115 %, be held at
            // its bound and no longer match.
            set.push_back(p.lower + (p.upper - p.lower) * (0.3f + 0.17f * static_cast<float>(a)));
            ASSERT_NE(set.back(), p.defaultValue);
            h.kernel->setParameter(a, set.back(), true);
        }
        // The module fields are filled in while rendering, so one 8-frame step has to run before
        // they are read.
        h.render(8);
        std::vector<float> expected = set;
        // The offset is added in double precision and then narrowed, because the comparison below
        // is exact and a sum in single precision could differ in the last bit.
        expected[0] = static_cast<float>(static_cast<double>(set[0]) + c.cutoffOffset);
        for (std::size_t instance = 0; instance < 2; ++instance) EXPECT_EQ(c.fields(*h.kernel, instance), expected);
        if (c.cutoffOffset != 0) {
            // The lowest cut-off is taken and still reaches the module offset.
            h.kernel->setParameter(0, 0.0f, true);
            h.render(8);
            EXPECT_EQ(c.fields(*h.kernel, 1)[0], -0.0001f);
        }
    }
}

// Calls `process` directly, to choose the buffer position at which a call begins. Kernels without
// parameters have nothing to ramp.
TEST(BRKernelFactoryTest, ARampedValueIsTakenUpAtTheNextEightFrameStepOfTheBuffer) {
    for (const auto& k : allKernels()) {
        if (k.parameters.empty() || (k.traits & kChunked)) continue;
        SCOPED_TRACE(k.name);
        BRKernelHarness h(k.factory(2, 44100));
        BRDSPBase& dsp = *h.kernel;
        const float v = otherValue(k.parameters[0]);
        dsp.setParameter(0, v, false);
        EXPECT_FLOAT_EQ(dsp.getParameter(0), k.parameters[0].defaultValue) << "read back only once rendered";
        dsp.setBuffers(h.in.get(), h.out.get());
        dsp.process(5, 3);  // positions 3 … 7 after an event at 3: no step
        EXPECT_FLOAT_EQ(dsp.getParameter(0), k.parameters[0].defaultValue);
        // Position 8 is a multiple of 8, so a single frame is enough for the step. What reads back
        // is the full target, although the ramp towards it lasts 10000 samples by default.
        dsp.process(1, 8);
        EXPECT_FLOAT_EQ(dsp.getParameter(0), v);
        dsp.setParameter(0, k.parameters[0].defaultValue, true);
        EXPECT_FLOAT_EQ(dsp.getParameter(0), k.parameters[0].defaultValue) << "an immediate value reads back at once";
    }
}

// The comparison is exact, so a filter tail or a gain still applied after `stop` would show. The
// noise rendered first gives the modules something to leak.
TEST(BRKernelFactoryTest, AStoppedKernelPassesItsInputUnchanged) {
    for (const auto& k : allKernels()) {
        SCOPED_TRACE(k.name);
        BRKernelHarness h(k.factory(2, 44100));
        fillNoise(h);
        h.render(300);  // with some state in the modules
        h.kernel->stop();
        EXPECT_FALSE(h.kernel->isPlaying());
        h.render(300);
        for (std::uint32_t c = 0; c < 2; ++c)
            for (std::uint32_t i = 0; i < 300; ++i) ASSERT_EQ(h.output(c)[i], h.input(c)[i]) << c << "/" << i;
        h.kernel->start();
        EXPECT_TRUE(h.kernel->isPlaying());
    }
}

TEST(BRKernelFactoryTest, MonoStreamsNeverReachASecondBuffer) {
    for (const auto& k : allKernels()) {
        SCOPED_TRACE(k.name);
        // A kernel made for two channels must also cope with a stream that has one, so both counts
        // are tried on the same mono buffers.
        for (std::uint32_t kernelChannels : {1u, 2u}) {
            BRKernelHarness h(k.factory(static_cast<int>(kernelChannels), 44100), kernelChannels, 1024, 1);
            fillNoise(h);
            for (int i = 0; i < 4; ++i) h.render(256);
            for (std::uint32_t i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(h.output(0)[i]));
            h.kernel->stop();
            h.render(256);
            // One sample is enough as a spot check here, as the bypass test compares whole
            // buffers.
            EXPECT_EQ(h.output(0)[17], h.input(0)[17]);
        }
    }
}

TEST(BRKernelFactoryTest, TwoInstanceKernelsKeepChannelsApart) {
    for (const auto& k : allKernels()) {
        if (!(k.traits & kSeparateChannels)) continue;
        SCOPED_TRACE(k.name);
        BRKernelHarness h(k.factory(2, 44100));
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        // Noise goes to the left channel only, so `fillNoise` does not serve here. The right
        // output must then be exactly zero. Four renders of 1024 frames, about 93 ms, give delayed
        // or fed-back sound time to appear.
        h.fill([&](std::uint32_t c, std::uint32_t) { return c == 0 ? d(rng) : 0.0f; });
        for (int n = 0; n < 4; ++n) {
            h.render(1024);
            for (std::uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(h.output(1)[i], 0.0f) << i;
        }
    }
}

// Puts all bounded parameters at the same end together, while unbounded ones keep their defaults.
// The 40 renders of 256 frames make 10240 frames, about 0.23 s, for feedback to build up.
TEST(BRKernelFactoryTest, StaysFiniteAtTheEndsOfItsRanges) {
    for (const auto& k : allKernels()) {
        SCOPED_TRACE(k.name);
        for (bool upper : {true, false}) {
            BRKernelHarness h(k.factory(2, 44100), 2, 256);
            for (AUParameterAddress a = 0; a < k.parameters.size(); ++a) {
                const BRKernelParameter& p = k.parameters[a];
                if (p.clamps) h.kernel->setParameter(a, upper ? p.upper : p.lower, true);
            }
            fillNoise(h, upper ? 5 : 6);
            double peak = 0;
            for (int n = 0; n < 40; ++n) {
                h.render(256);
                for (std::uint32_t c = 0; c < 2; ++c)
                    for (std::uint32_t i = 0; i < 256; ++i) {
                        // This check has to come before the peak: `std::max(peak, NaN)` returns
                        // `peak`, so a NaN would otherwise vanish from the result.
                        ASSERT_TRUE(std::isfinite(h.output(c)[i])) << (upper ? "upper" : "lower");
                        peak = std::max(peak, static_cast<double>(std::fabs(h.output(c)[i])));
                    }
            }
            // Output can grow without limit and still be finite when the loop ends. With input up
            // to 0.5, a peak of 1000 would mean a gain of 2000.
            EXPECT_LT(peak, 1000.0) << (upper ? "upper" : "lower");
        }
    }
}

TEST(BRKernelFactoryTest, RenderingAllocatesNothing) {
    for (const auto& k : allKernels()) {
        SCOPED_TRACE(k.name);
        BRKernelHarness h(k.factory(2, 44100), 2, 512);
        fillNoise(h);
        // The values are not immediate, so ramps are still running while allocations are counted:
        // the renders come to 2560 frames in total before the stop, against a default ramp of
        // 10000.
        for (AUParameterAddress a = 0; a < k.parameters.size(); ++a) h.kernel->setParameter(a, otherValue(k.parameters[a]), false);
        h.render(512);
        // Counting begins after the first render, so what the setup and that render allocate is
        // left out. Stopping and the bypassed render after it are counted as well.
        AllocationCounter counter;
        for (int n = 0; n < 4; ++n) h.render(512);
        h.kernel->stop();
        h.render(512);
        EXPECT_EQ(counter.count(), 0u);
    }
}

}  // namespace
