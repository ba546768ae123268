// The effect nodes give the same samples however a host splits its cycles: each one over a
// running oscillator, with a ramp or an LFO moving while it plays.
#include <gtest/gtest.h>

#include "brindle/effects/delay/BRStereoDelay.hpp"
#include "brindle/effects/dynamics/BRPeakLimiter.hpp"
#include "brindle/effects/mixing/BRAutoPanner.hpp"
#include "brindle/effects/mixing/BRBooster.hpp"
#include "brindle/effects/mixing/BRPanner.hpp"
#include "brindle/effects/modulation/BRChorus.hpp"
#include "brindle/effects/modulation/BRFlanger.hpp"
#include "brindle/effects/modulation/BRPhaser.hpp"
#include "brindle/effects/modulation/BRTremolo.hpp"
#include "brindle/effects/reverb/BRCostelloReverb.hpp"
#include "brindle/filters/BRDCBlock.hpp"
#include "brindle/generators/BROscillator.hpp"
#include "brindle/tables/BRTable.hpp"
#include "brindle/testing/BRSplitInvariance.hpp"

namespace {

// `make(source)` over a started sawtooth at 220 Hz (rich enough that a filter's or a delay's
// movement shows); `move(effect)` runs once the engine has started, after the effect starts.
template <class Make, class Move>
BRSplitScene effect(Make make, Move move, double rate = 44100, AVAudioChannelCount channels = 2) {
    auto source = std::make_shared<std::shared_ptr<BROscillator>>();
    auto made = std::make_shared<decltype(make(*source))>();
    return BRSplitGraphScene(
        [make, source, made] {
            *source = BROscillator::create(BRTable(BRTableType::sawtooth), 220, 0.5);
            *made = make(*source);
            return std::shared_ptr<BRNode>(*made);
        },
        rate, channels,
        [move, source, made](const std::shared_ptr<BRNode>&) {
            (*source)->start();
            if constexpr (requires { (*made)->start(); }) (*made)->start();
            move(*made);
            made->reset();
            source->reset();
        });
}

std::vector<BRSplitCase> cases() {
    const auto ramp = [](auto& node, double seconds) { node->setRampDuration(seconds); };
    return {
        {"Tremolo", effect([](auto& in) { return BRTremolo::create(in, 7, 0.8); },
                           [&](auto& n) { ramp(n, 0.3), n->setFrequency(13), n->setDepth(0.4); })},
        {"TremoloMono48k", effect([](auto& in) { return BRTremolo::create(in, 7, 0.8); },
                                  [&](auto& n) { ramp(n, 0.3), n->setFrequency(13); }, 48000, 1)},
        {"Phaser", effect([](auto& in) { return BRPhaser::create(in); },
                          [&](auto& n) { ramp(n, 0.3), n->setLfoBPM(300), n->setDepth(0.9); })},
        {"AutoPanner", effect([](auto& in) { return BRAutoPanner::create(in, 3, 0.9); },
                              [&](auto& n) { ramp(n, 0.3), n->setFrequency(11), n->setDepth(0.5); })},
        {"StereoDelay", effect([](auto& in) { return BRStereoDelay::create(in, 2, 0.01, 0.5, 0.5); },
                               [&](auto& n) { ramp(n, 0.3), n->setTime(0.03), n->setFeedback(0.2); })},
        {"StereoDelayPingPong", effect([](auto& in) { return BRStereoDelay::create(in, 2, 0.01, 0.5, 0.5, true); },
                                       [&](auto& n) { ramp(n, 0.3), n->setDryWetMix(0.9); })},
        {"Chorus", effect([](auto& in) { return BRChorus::create(in); },
                          [&](auto& n) { ramp(n, 0.3), n->setFrequency(3), n->setDepth(0.8); })},
        {"Flanger", effect([](auto& in) { return BRFlanger::create(in); },
                           [&](auto& n) { ramp(n, 0.3), n->setFrequency(3), n->setFeedback(0.5); })},
        {"CostelloReverb", effect([](auto& in) { return BRCostelloReverb::create(in, 0.6, 4000); },
                                  [&](auto& n) { ramp(n, 0.3), n->setFeedback(0.9), n->setCutoffFrequency(9000); })},
        {"Booster", effect([](auto& in) { return BRBooster::create(in, 0.5); },
                           [&](auto& n) { ramp(n, 0.3), n->setLeftGain(1.5), n->setRightGain(0.1); })},
        {"BoosterCurved", effect([](auto& in) { return BRBooster::create(in, 0.5); },
                                 [&](auto& n) {
                                     ramp(n, 0.3), n->setRampType(BRSettings::RampType::exponential);
                                     n->setGain(2);
                                 })},
        {"DCBlock", effect([](auto& in) { return BRDCBlock::create(in); }, [](auto&) {})},
        {"Panner", effect([](auto& in) { return BRPanner::create(in, 0.3); },
                          [&](auto& n) { ramp(n, 0.3), n->setPan(-0.8); })},
        {"PannerMono", effect([](auto& in) { return BRPanner::create(in, 0.3); },
                              [&](auto& n) { ramp(n, 0.3), n->setPan(-0.8); }, 44100, 1)},
        {"PeakLimiter", effect([](auto& in) { return BRPeakLimiter::create(in, 0.012, 0.024, 12); },
                               [](auto& n) { n->setPreGain(18); })},
        // From idle into limiting at a scheduled frame, and out of it at another.
        {"PeakLimiterScheduled", effect([](auto& in) { return BRPeakLimiter::create(in, 0.012, 0.024, 0); },
                                        [](auto& n) {
                                            const auto& schedule = n->au()->auAudioUnit()->scheduleParameterBlock();
                                            schedule(5003, 0, 2, 12);  // preGain, dB
                                            schedule(13001, 0, 2, -6);
                                        })},
    };
}

class BREffectSplit : public BRSplitInvariance {};
TEST_P(BREffectSplit, RendersTheSameSamplesInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Effects, BREffectSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);

// A delay of a fraction of a sample over: its read position gains precision bits as it passes
// each power of two, where stepping it on and setting it afresh can round apart. Cycles that
// end a few frames after each such frame must give the same samples as one cycle.
TEST(BREffectSplitDelay, CyclesEndingWhereTheReadPositionPassesAPowerOfTwo) {
    constexpr double seconds = 0.0123;
    const double delay = 44100 * seconds;
    const BRSplitCase row{"StereoDelayFractional",
                          effect([](auto& in) { return BRStereoDelay::create(in, 2, seconds, 0.5, 0.5); }, [](auto&) {}),
                          20000};
    std::vector<AVAudioFrameCount> cycles;
    AVAudioFrameCount at = 0;
    for (double power = 512; power + delay + 8 < row.frames; power *= 2)
        for (int after : {1, 3, 5}) {
            const auto cut = static_cast<AVAudioFrameCount>(power + delay) + after;
            cycles.push_back(cut - at);
            at = cut;
        }
    cycles.push_back(row.frames - at);
    BRExpectSplitMatches(row, BRSplitRenderScene(row.scene, {row.frames}), BRSplitRenderScene(row.scene, cycles));
}

}  // namespace
