/*
 * Checks the instrument in two ways: some tests read the wiring and the stored values straight
 * from the nodes, the others render notes and measure level, pitch or echo timing in the samples.
 * The rendering tests call makeConductor, then startRendering, then play. Those that use burst get
 * half a second of settling time before each note.
 */
#include "tessaline/audio/TessalineInstrument.hpp"

#include <gtest/gtest.h>

#include "brindle/testing/BRGraphTesting.hpp"
#include "tessaline/audio/Fatten.hpp"
#include "tessaline/testing/InstrumentRig.hpp"
#include "tessaline/testing/PitchNear.hpp"

namespace {
using P = BaseParameter;

class TessalineInstrumentTest : public InstrumentTest {
protected:
    // Follows bus 0 of the source's output and returns the nodes it feeds, in the order the engine
    // reports them. The raw pointers serve to compare identity; they own nothing, and the graph
    // keeps the nodes alive.
    std::vector<const AVAudioNode*> destinations(const std::shared_ptr<BROutput>& source) const {
        std::vector<const AVAudioNode*> nodes;
        for (const auto& point : BRManager::engine()->outputConnectionPoints(source->outputNode(), 0))
            nodes.push_back(point->node().get());
        return nodes;
    }
    static const AVAudioNode* input(const std::shared_ptr<BRInput>& node) { return node->inputNode().get(); }

    // A short note on both layers; `seconds` of the output from its start.
    Stereo burst(double seconds, std::uint8_t note = 69) {
        render(0.5);  // every ramp settled
        conductor->instrument->core->playLayer1(note, 127, 0, 0);
        conductor->instrument->core->playLayer2(note, 127, 0, 0);
        // The note is held for 0.03 s, then released, and the two pieces are joined into `seconds`
        // of sound counted from the note's start. With 0.03 the second piece has length zero and
        // the held part is the whole result; a smaller value would ask for a negative length.
        Stereo out = render(0.03);
        conductor->instrument->core->stopLayer1(note, 0, 0);
        conductor->instrument->core->stopLayer2(note, 0, 0);
        Stereo rest = render(seconds - 0.03);
        out.left.insert(out.left.end(), rest.left.begin(), rest.left.end());
        out.right.insert(out.right.end(), rest.right.begin(), rest.right.end());
        return out;
    }
    // Folds both channels into one, so a measurement does not depend on the side an echo lands on.
    // The left channel's length sets the loop, so the right one must be at least as long.
    static std::vector<float> sum(const Stereo& s) {
        std::vector<float> x(s.left.size());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = s.left[i] + s.right[i];
        return x;
    }
    // Turns seconds into a sample index at 44100 Hz and drops the fraction: 0.005 s is 220.5
    // samples and gives 220.
    static std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * 44100); }
};
}  // namespace

TEST_F(TessalineInstrumentTest, WiringFollowsTheChainAndKeepsEachFanOut) {
    makeConductor();
    auto& i = *conductor->instrument;
    auto& core = *i.core;
    using Nodes = std::vector<const AVAudioNode*>;
    // Each row holds one source and the full list of inputs it must feed. Whole vectors are
    // compared, so an extra connection, a missing one or a swapped order fails.
    const struct {
        const char* step;
        std::shared_ptr<BROutput> source;
        Nodes to;
    } steps[] = {
        {"layer 1", core.sampler1, {input(core.sampler1Panner)}},
        {"layer 1 pan", core.sampler1Panner, {core.oscBalancer->input1Attenuator()->avAudioNode().get()}},
        {"layer 2", core.sampler2, {input(core.sampler2Panner)}},
        {"layer 2 pan", core.sampler2Panner, {core.oscBalancer->input2Attentuator()->avAudioNode().get()}},
        {"layers", core.oscBalancer, {input(core.sourceMixer)}},
        {"1", core.sourceMixer, {input(i.tremolo)}},
        {"2, 3", i.tremolo, {input(i.phaser), i.phaserMixer->input1Attenuator()->avAudioNode().get()}},
        {"3", i.phaser, {i.phaserMixer->input2Attentuator()->avAudioNode().get()}},
        {"4", i.phaserMixer, {input(i.autopan)}},
        {"5, 6", i.autopan, {input(i.delay), i.delayMixer->input1Attenuator()->avAudioNode().get()}},
        {"6", i.delay, {i.delayMixer->input2Attentuator()->avAudioNode().get()}},
        {"7, 9", i.delayMixer, {input(i.reverbInputBypass), input(i.reverbMixer)}},
        {"8", i.reverbInputBypass, {input(i.reverb)}},
        {"8", i.reverb, {input(i.verbLimiter)}},
        {"8", i.verbLimiter, {input(i.reverbOutputAmplifier)}},
        {"9", i.reverbOutputAmplifier, {input(i.reverbMixer)}},
        {"10", i.reverbMixer, {input(i.limiter.limiter)}},
        {"10", i.limiter.limiter, {input(i.masterAttenuator)}},
        {"10", i.masterAttenuator, {input(i.masterAmplifier)}},
        {"10", i.masterAmplifier, {input(i.finalDCBlock)}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        EXPECT_EQ(destinations(s.source), s.to);
    }
    // The dry path and the reverb return sum on the reverb mixer's first two buses.
    auto engine = BRManager::engine();
    EXPECT_EQ(engine->inputConnectionPoint(i.reverbMixer->avAudioNode(), 0)->node(), i.delayMixer->outputNode());
    EXPECT_EQ(engine->inputConnectionPoint(i.reverbMixer->avAudioNode(), 1)->node(), i.reverbOutputAmplifier->outputNode());

    // Created before printConnections so that its messages are caught.
    OSLogCapture capture;
    BRManager::setOutput(i.finalDCBlock);
    BRManager::printConnections();
    std::string printed;
    // The messages are joined first, so a unit's name counts in whichever message it appears.
    for (const auto& m : capture.messages()) printed += m;
    for (const char* unit : {"Tremolo", "Phaser", "AutoPanner", "StereoDelay", "CostelloReverb", "Booster", "DCBlock"})
        EXPECT_NE(printed.find(unit), std::string::npos) << unit;
}

TEST_F(TessalineInstrumentTest, SetUpValuesBeforeAnyParameterAndTheBalanceMixersClamp) {
    // Built directly and not through a conductor, so these are the values that construction alone
    // leaves, with no parameter applied on top.
    TessalineInstrument i;
    // The layer balancer stands out in this table: it reports balance 0 while both its inputs are
    // at 0.5, whereas the delay mixer at balance 0 has 1 and 0.
    const struct {
        const char* what;
        double value, expected;
    } values[] = {
        {"layer 1 gain", i.core->sampler1->masterVolume(), 6},
        {"layer 2 gain", i.core->sampler2->masterVolume(), 6},
        {"tremolo depth", i.tremolo->depth(), 0},
        {"tremolo rate", i.tremolo->frequency(), 3},
        {"phaser notch frequency", i.phaser->notchFrequency(), 1.1},
        {"phaser depth", i.phaser->depth(), 1},
        {"phaser balance", i.phaserMixer->balance(), 0.5},
        {"auto-pan rate", i.autopan->frequency(), 0.25},
        {"auto-pan depth", i.autopan->depth(), 0},
        {"delay balance", i.delayMixer->balance(), 0},
        {"delay mix", i.delay->dryWetMix(), 0.5},
        {"delay feedback", i.delay->feedback(), 0.5},
        {"delay time", i.delay->time(), 0.3},
        {"ping-pong", double(i.delay->pingPong()), 1},
        {"reverb send", i.reverbInputBypass->volume(), 0},
        {"reverb feedback", i.reverb->feedback(), 0.745},
        {"reverb cutoff", i.reverb->cutoffFrequency(), 4000},
        {"reverb limiter attack", i.verbLimiter->attackDuration(), 0.001},
        {"reverb limiter decay", i.verbLimiter->decayDuration(), 0.01},
        {"reverb limiter pre-gain", i.verbLimiter->preGain(), 3},
        {"final limiter attack", i.limiter.limiter->attackDuration(), 0.001},
        {"final limiter decay", i.limiter.limiter->decayDuration(), 0.024},
        {"final limiter pre-gain", i.limiter.limiter->preGain(), -20},
        {"booster", i.masterAmplifier->gain(), 1},
        {"layer balance as stored", i.core->oscBalancer->balance(), 0},
        {"layer 1 enters at", i.core->oscBalancer->input1Attenuator()->volume(), 0.5},
        {"layer 2 enters at", i.core->oscBalancer->input2Attentuator()->volume(), 0.5},
        {"mod-wheel vibrato", i.vibratoSemitones, 0.25},
    };
    for (const auto& v : values) EXPECT_NEAR(v.value, v.expected, 1e-6) << v.what;
    EXPECT_EQ(i.sfzCollection->sfzs().size(), 3u);  // every SFZ file of the folder

    const struct {
        double set, stored, input1, input2;
    } balances[] = {{1.4, 1, 0, 1}, {-0.2, 0, 1, 0}, {0.25, 0.25, 0.75, 0.25}};
    // The balance is clamped to 0 … 1, then input 1 gets the remainder and input 2 the balance
    // itself: 1.4 is stored as 1 and gives 0 and 1. Exact comparison works because 0, 0.25, 0.75
    // and 1 have exact binary forms.
    for (const auto& b : balances) {
        i.delayMixer->setBalance(b.set);
        EXPECT_EQ(i.delayMixer->balance(), b.stored);
        EXPECT_EQ(i.delayMixer->input1Attenuator()->volume(), b.input1);
        EXPECT_EQ(i.delayMixer->input2Attentuator()->volume(), b.input2);
    }
    // A source connected to the mixer as a whole therefore arrives at input 1.
    EXPECT_EQ(i.phaserMixer->inputNode(), i.phaserMixer->input1Attenuator()->avAudioNode());
}

TEST_F(TessalineInstrumentTest, BothLayersSoundAtHalfLevelByDefault) {
    makeConductor(0, 0);  // the same sound on both layers
    quietEffects();
    startRendering();
    set(P::layer1Volume, 0.1f);
    set(P::layer2Volume, 0.1f);
    // A burst of 0.03 s is the held note alone, with no release in it, so the whole result can be
    // measured.
    const double both = magnitudeAt(sum(burst(0.03)), InstrumentAssets::kLow, 0, at(0.03));
    set(P::layer2Volume, 0);
    const double first = magnitudeAt(sum(burst(0.03)), InstrumentAssets::kLow, 0, at(0.03));
    set(P::layer2Volume, 0.1f);
    set(P::layer1Volume, 0);
    const double second = magnitudeAt(sum(burst(0.03)), InstrumentAssets::kLow, 0, at(0.03));
    // Rules out silence, for which the ratios below would mean nothing.
    EXPECT_GT(first, 0.01);
    EXPECT_NEAR(second / first, 1, 0.02);  // layer 2 is not silenced by the stored balance of 0
    // Equal sounds started together add in phase, so two layers give twice the amplitude of one;
    // 0.04 is 2 % of that.
    EXPECT_NEAR(both / first, 2, 0.04);
}

// Layer 2 is turned down because the semitone and detune settings used here belong to layer 1; it
// would sound at another pitch and blur the measurement.
TEST_F(TessalineInstrumentTest, TranspositionBendAndDetuneAddUp) {
    makeConductor(0, 0);
    quietEffects();
    set(P::layer2Volume, 0);
    set(P::layer1Semi, 0.75f);    // +6
    set(P::layer1Detune, 0.25f);  // -0.5
    conductor->setPitchWheel(1);  // +2
    startRendering();
    const auto out = burst(0.1);
    // The shifts add up in semitones, 6 − 0.5 + 2 = 7.5, which is a frequency factor of
    // 2^(7.5/12), about 1.542.
    const double expected = InstrumentAssets::kLow * std::exp2(7.5 / 12);
    // Measuring starts 220 samples in, past the note's onset. The tolerance of 0.2 % is about 3.5
    // cents, far less than the smallest shift of half a semitone, so losing any one of the three
    // would fail.
    EXPECT_NEAR(pitchNear(out.left, at(0.005), 600, expected), expected, expected * 0.002);
}

TEST_F(TessalineInstrumentTest, VolumeZeroIsSilent) {
    makeConductor();
    quietEffects();
    set(P::mainVolume, 0);
    startRendering();
    // Both layers still play here; the limit of 1e-6 is −120 dB relative to full scale, so the
    // main volume has to cut the signal and not merely lower it.
    const auto out = burst(0.3);
    EXPECT_LT(peak(out.left), 1e-6f);
    EXPECT_LT(peak(out.right), 1e-6f);
}

TEST_F(TessalineInstrumentTest, DelayEchoesAtItsTimeOnlyWhenEnabled) {
    makeConductor();
    quietEffects();
    set(P::delayFeedback, 0);
    set(P::delayTime, static_cast<float>(std::sqrt(0.24 / 0.99)));  // 0.25 s
    startRendering();
    // Off runs before on, so no earlier echo can linger in the delay when silence is demanded.
    for (float enable : {0.0f, 1.0f}) {
        SCOPED_TRACE(enable);
        set(P::delayEnable, enable);
        // With feedback 0 there is a single echo. The note is held from 0 to 0.03 s, so its copy
        // spans about 0.25 to 0.28 s. The quiet window, 0.14 to 0.24 s, ends before the copy
        // begins, and the echo window, 0.255 to 0.28 s, lies inside it.
        const auto x = sum(burst(1.0));
        const float dry = rms(x, 0, at(0.03));
        // The later limits are fractions of the dry level, so that level must be clearly above
        // silence.
        EXPECT_GT(dry, 0.01f);
        EXPECT_LT(rms(x, at(0.14), at(0.24)), dry * 0.01f);  // nothing between the note and its echo
        const float echo = rms(x, at(0.255), at(0.28));
        if (enable == 0)
            EXPECT_LT(echo, dry * 0.01f);
        else
            EXPECT_GT(echo, dry * 0.2f);
    }
}

// The mix stays at 1 in both passes and only the enable flag changes, so the first pass shows that
// the mix alone sends nothing to the reverb.
TEST_F(TessalineInstrumentTest, TheReverbSendLengthensTheTail) {
    makeConductor();
    quietEffects();
    set(P::verbMix, 1);
    startRendering();
    float tails[2];
    for (float send : {0.0f, 1.0f}) {
        set(P::verbEnable, send);
        // The window opens at 0.3 s, long after the release at 0.03 s, so what is measured is the
        // tail. The send value doubles as the index, 0 or 1.
        tails[int(send)] = rms(sum(burst(1.0)), at(0.3), at(0.8));
    }
    EXPECT_LT(tails[0], 1e-4f);
    // The floor of 1e-6 keeps this a real demand when the dry tail is exactly zero: the reverb
    // tail must then exceed 1e-4 and not just 0.
    EXPECT_GT(tails[1], 100 * std::max(tails[0], 1e-6f));
}

TEST_F(TessalineInstrumentTest, SixtyFourLoudVoicesStayBelowFullScale) {
    makeConductor(0, 1);
    set(P::limiterAmount, 1);
    set(P::layer1Volume, 1);
    set(P::layer2Volume, 1);
    startRendering();
    // Gives the parameter changes time to ramp to their ends before the first note.
    render(0.5);
    // Notes 40 to 71 are 32 keys, each on two layers, which makes 64 voices; none is released
    // before the measurement.
    for (std::uint8_t note = 40; note < 72; ++note) {
        conductor->instrument->core->playLayer1(note, 127, 0, 0);
        conductor->instrument->core->playLayer2(note, 127, 0, 0);
    }
    const auto out = render(1.0);
    // A limiter that simply muted the sound would pass the two checks below, so the output must
    // also be loud.
    EXPECT_GT(peak(out.left), 0.5f);
    EXPECT_LE(peak(out.left), 1.0f);
    EXPECT_LE(peak(out.right), 1.0f);
}

TEST_F(TessalineInstrumentTest, FattenWidensHalfItsInputToTheRight) {
    auto source = std::make_shared<BRNode>(std::make_shared<BRConstantSource>(0.5f), true);
    auto fatten = std::make_shared<Fatten>();
    // Connecting to the effect as a whole must land on bus 0 of its input mixer.
    source >> fatten;
    EXPECT_EQ(BRManager::engine()->inputConnectionPoint(fatten->inputMixer->avAudioNode(), 0)->node(),
              source->outputNode());
    EXPECT_EQ(fatten->dryWetMix->input1Attenuator()->volume(), 0.5);
    EXPECT_EQ(fatten->dryWetMix->input2Attentuator()->volume(), 0.5);
    EXPECT_EQ(fatten->delay->time(), 0.04);
    // The copy delayed by 0.04 s sits hard right and the undelayed one hard left, so the time gap
    // lies between the two channels.
    EXPECT_EQ(fatten->pannedDelay->pan(), 1);
    EXPECT_EQ(fatten->pannedSource->pan(), -1);
}
