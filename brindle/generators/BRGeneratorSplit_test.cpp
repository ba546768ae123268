// The generator nodes give the same samples however a host splits its cycles: oscillators with
// their ramps, noise, the STK instruments, the physical models and the mandolin, in stereo and
// mono, at 44.1 and 48 kHz.
#include <gtest/gtest.h>

#include <cstdlib>

#include "brindle/generators/BRFMOscillator.hpp"
#include "brindle/generators/BRMandolin.hpp"
#include "brindle/generators/BRMorphingOscillator.hpp"
#include "brindle/generators/BRNoise.hpp"
#include "brindle/generators/BROscillator.hpp"
#include "brindle/generators/BRPWMOscillator.hpp"
#include "brindle/generators/BRPhaseDistortionOscillator.hpp"
#include "brindle/generators/BRPhysicalModels.hpp"
#include "brindle/generators/BRSTKModels.hpp"
#include "brindle/generators/testing/BRGeneratorScenes.hpp"

namespace {

// Wraps the play function to take a reference to exactly the pointer type that make returns, so a
// lambda written for another model does not compile. The call to make inside decltype is not
// evaluated, so no node is made here.
BRSplitScene scene(auto make, auto play, double rate = 44100, AVAudioChannelCount channels = 2) {
    return BRGeneratorScene(make, std::function<void(decltype(make())&)>(play), rate, channels);
}
// For cases with nothing special to play: what happens to the node, the rate and the channel count
// are left to BRGeneratorScene's own defaults.
BRSplitScene scene(auto make) { return BRGeneratorScene(make); }

std::vector<BRSplitCase> cases() {
    using Osc = std::shared_ptr<BROscillator>;
    auto glide = [](Osc& o) {  // a ramped change of pitch and level while it plays
        o->start();
        // Set before the two changes below so that they ramp over 0.2 s: 8820 samples at 44100 Hz,
        // 9600 at 48000. The pitch moves from 440 to 660 and the level from 1 to 0.5, and such a
        // long ramp has to carry on across cycle boundaries.
        o->setRampDuration(0.2);
        o->setFrequency(660);
        o->setAmplitude(0.5);
    };
    auto bells = [](std::shared_ptr<BRTubularBells>& n) { n->trigger(440, 0.8); };
    auto rhodes = [](std::shared_ptr<BRRhodesPiano>& n) { n->trigger(440, 0.8); };
    // STK's breath and shaker noise draw from the C library's generator: seeded once the
    // instrument is built, every render draws the same numbers.
    auto clarinet = [](std::shared_ptr<BRClarinet>& n) {
        n->trigger(440, 0.8);
        // Comes after the trigger, so that anything drawn while triggering cannot shift the
        // numbers the render gets. The generator is shared by the whole process: without a new
        // seed, a second render would go on where the first left off and differ whatever the
        // split.
        std::srand(50);
    };
    auto flute = [](std::shared_ptr<BRFlute>& n) {
        n->trigger(440, 0.8);
        std::srand(50);
    };
    auto shaker = [](std::shared_ptr<BRShaker>& n) {
        n->trigger(0.8);
        std::srand(50);
    };
    auto pluck = [](std::shared_ptr<BRPluckedString>& n) { n->trigger(220, 0.5); };
    auto bar = [](std::shared_ptr<BRMetalBar>& n) { n->trigger(); };
    auto drip = [](std::shared_ptr<BRDrip>& n) { n->trigger(); };
    auto strum = [](std::shared_ptr<BRMandolin>& n) {
        // The chord has to be set before the strum that sounds it. The four notes stand seven
        // semitones apart.
        n->prepareChord(55, 62, 69, 76);
        n->strum(0.4, 127);
    };
    // Most models run in the default format. The gliding oscillator and the Rhodes are repeated in
    // mono at 48 kHz, and the mandolin at 48 kHz in stereo.
    return {
        {"Oscillator", scene([] { return BROscillator::create(); })},
        {"OscillatorGliding", scene([] { return BROscillator::create(); }, glide)},
        {"OscillatorMono48k", scene([] { return BROscillator::create(); }, glide, 48000, 1)},
        {"MorphingOscillator", scene([] { return BRMorphingOscillator::create(); })},
        {"FMOscillator", scene([] { return BRFMOscillator::create(); })},
        {"PWMOscillator", scene([] { return BRPWMOscillator::create(); })},
        {"PhaseDistortionOscillator", scene([] { return BRPhaseDistortionOscillator::create(); })},
        {"WhiteNoise", scene([] { return BRWhiteNoise::create(1); })},
        {"PinkNoise", scene([] { return BRPinkNoise::create(1); })},
        {"BrownianNoise", scene([] { return BRBrownianNoise::create(1); })},
        {"TubularBells", scene([] { return BRTubularBells::create(); }, bells)},
        {"RhodesPiano", scene([] { return BRRhodesPiano::create(); }, rhodes)},
        {"RhodesPianoMono48k", scene([] { return BRRhodesPiano::create(); }, rhodes, 48000, 1)},
        {"Clarinet", scene([] { return BRClarinet::create(); }, clarinet)},
        {"Flute", scene([] { return BRFlute::create(); }, flute)},
        {"Shaker", scene([] { return BRShaker::create(); }, shaker)},
        {"PluckedString", scene([] { return BRPluckedString::create(220, 0.5); }, pluck)},
        {"MetalBar", scene([] { return BRMetalBar::create(1, 1, 3, 0.25, 0.2, 500, 0.05, 3, 0.001); }, bar)},
        {"Drip", scene([] { return BRDrip::create(10, 0.2, 0, 450, 600, 750, 0.3); }, drip)},
        {"VocalTract", scene([] { return BRVocalTract::create(160, 0.5, 1, 0.6, 0); })},
        {"Mandolin", scene([] { return BRMandolin::create(1, 1); }, strum)},
        {"Mandolin48k", scene([] { return BRMandolin::create(1, 1); }, strum, 48000)},
    };
}

class BRGeneratorSplit : public BRSplitInvariance {};
TEST_P(BRGeneratorSplit, RendersTheSameSamplesInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
// The last argument names each case instead of numbering it. GoogleTest requires such names to be
// unique and made of letters, digits and underscores, so keep to that when adding a case.
INSTANTIATE_TEST_SUITE_P(Generators, BRGeneratorSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);

}  // namespace
