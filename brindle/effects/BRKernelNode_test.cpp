// Every kernel-backed node, from its table entry: built on an input, its unit registered and
// published as the table says, its values defaulted in the node and the kernel, out-of-range
// values kept by the node and held by the kernel, started from creation, passing its input
// unchanged when stopped, rendering offline; and the pattern's sends and failure path.
#include "brindle/effects/BRKernelNode.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "brindle/effects/delay/BRStereoDelay.hpp"
#include "brindle/effects/delay/BRVariableDelay.hpp"
#include "brindle/effects/distortion/BRBitCrusher.hpp"
#include "brindle/effects/distortion/BRClipper.hpp"
#include "brindle/effects/distortion/BRTanhDistortion.hpp"
#include "brindle/effects/dynamics/BRDynamicRangeCompressor.hpp"
#include "brindle/effects/guitar/BRAutoWah.hpp"
#include "brindle/effects/mixing/BRAutoPanner.hpp"
#include "brindle/effects/mixing/BRBooster.hpp"
#include "brindle/effects/mixing/BRPanner.hpp"
#include "brindle/effects/mixing/BRStereoFieldLimiter.hpp"
#include "brindle/effects/modulation/BRAmplitudeEnvelope.hpp"
#include "brindle/effects/modulation/BRChorus.hpp"
#include "brindle/effects/modulation/BRFlanger.hpp"
#include "brindle/effects/modulation/BRPhaser.hpp"
#include "brindle/effects/modulation/BRTremolo.hpp"
#include "brindle/effects/pitch/BRPitchShifter.hpp"
#include "brindle/effects/reverb/BRChowningReverb.hpp"
#include "brindle/effects/reverb/BRCombFilterReverb.hpp"
#include "brindle/effects/reverb/BRConvolution.hpp"
#include "brindle/effects/reverb/BRCostelloReverb.hpp"
#include "brindle/effects/reverb/BRFlatFrequencyResponseReverb.hpp"
#include "brindle/effects/reverb/BRZitaReverb.hpp"
#include "brindle/filters/BRBandPassButterworthFilter.hpp"
#include "brindle/filters/BRBandRejectButterworthFilter.hpp"
#include "brindle/filters/BRDCBlock.hpp"
#include "brindle/filters/BREqualizerFilter.hpp"
#include "brindle/filters/BRFormantFilter.hpp"
#include "brindle/filters/BRHighPassButterworthFilter.hpp"
#include "brindle/filters/BRHighShelfParametricEqualizerFilter.hpp"
#include "brindle/filters/BRKorgLowPassFilter.hpp"
#include "brindle/filters/BRLowPassButterworthFilter.hpp"
#include "brindle/filters/BRLowShelfParametricEqualizerFilter.hpp"
#include "brindle/filters/BRModalResonanceFilter.hpp"
#include "brindle/filters/BRMoogLadder.hpp"
#include "brindle/filters/BRPeakingParametricEqualizerFilter.hpp"
#include "brindle/filters/BRResonantFilter.hpp"
#include "brindle/filters/BRRolandTB303Filter.hpp"
#include "brindle/filters/BRStringResonator.hpp"
#include "brindle/filters/BRThreePoleLowpassFilter.hpp"
#include "brindle/filters/BRToneComplementFilter.hpp"
#include "brindle/filters/BRToneFilter.hpp"
#include "brindle/effects/testing/BREffectTesting.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/URL.hpp"

namespace {

using Maker = std::function<std::shared_ptr<BRKernelNode>(const std::shared_ptr<BRNode>&)>;

// Turns a node class into a table entry. Only the input is passed on, so whatever else create()
// takes is left at its defaults, and those are the values the first test compares with the
// parameter table.
template <class Node>
Maker maker() {
    // The spelled-out return type converts the class's own pointer to the base pointer, which
    // gives all entries one signature.
    return [](const std::shared_ptr<BRNode>& input) -> std::shared_ptr<BRKernelNode> { return Node::create(input); };
}

// Each name does two jobs: it looks up the parameter table entry through BRKernelNodeInfo::named,
// and it ends the registered component name. A misspelt name therefore fails even when the class
// beside it is right.
const std::vector<std::pair<std::string, Maker>>& allNodes() {
    static const std::vector<std::pair<std::string, Maker>> nodes = {
        {"Phaser", maker<BRPhaser>()},
        {"Booster", maker<BRBooster>()},
        {"Panner", maker<BRPanner>()},
        {"AutoPanner", maker<BRAutoPanner>()},
        {"StereoFieldLimiter", maker<BRStereoFieldLimiter>()},
        {"Tremolo", maker<BRTremolo>()},
        {"AmplitudeEnvelope", maker<BRAmplitudeEnvelope>()},
        {"StereoDelay", maker<BRStereoDelay>()},
        {"VariableDelay", maker<BRVariableDelay>()},
        {"Chorus", maker<BRChorus>()},
        {"Flanger", maker<BRFlanger>()},
        {"CostelloReverb", maker<BRCostelloReverb>()},
        {"ChowningReverb", maker<BRChowningReverb>()},
        {"FlatFrequencyResponseReverb", maker<BRFlatFrequencyResponseReverb>()},
        {"ZitaReverb", maker<BRZitaReverb>()},
        {"Convolution",
         [](const std::shared_ptr<BRNode>& input) -> std::shared_ptr<BRKernelNode> {
             // This entry hands over a file URL besides the input, which maker() has no place for.
             // The test puts no file at that path, and the node still has to meet the same
             // expectations as the others.
             return BRConvolution::create(input, URL::fileURLWithPath("/nonexistent/response.wav"));
         }},
        {"BitCrusher", maker<BRBitCrusher>()},
        {"Clipper", maker<BRClipper>()},
        {"TanhDistortion", maker<BRTanhDistortion>()},
        {"AutoWah", maker<BRAutoWah>()},
        {"PitchShifter", maker<BRPitchShifter>()},
        {"DynamicRangeCompressor", maker<BRDynamicRangeCompressor>()},
        {"MoogLadder", maker<BRMoogLadder>()},
        {"KorgLowPassFilter", maker<BRKorgLowPassFilter>()},
        {"RolandTB303Filter", maker<BRRolandTB303Filter>()},
        {"ThreePoleLowpassFilter", maker<BRThreePoleLowpassFilter>()},
        {"ResonantFilter", maker<BRResonantFilter>()},
        {"StringResonator", maker<BRStringResonator>()},
        {"ModalResonanceFilter", maker<BRModalResonanceFilter>()},
        {"FormantFilter", maker<BRFormantFilter>()},
        {"BandPassButterworthFilter", maker<BRBandPassButterworthFilter>()},
        {"BandRejectButterworthFilter", maker<BRBandRejectButterworthFilter>()},
        {"HighPassButterworthFilter", maker<BRHighPassButterworthFilter>()},
        {"LowPassButterworthFilter", maker<BRLowPassButterworthFilter>()},
        {"EqualizerFilter", maker<BREqualizerFilter>()},
        {"PeakingParametricEqualizerFilter", maker<BRPeakingParametricEqualizerFilter>()},
        {"LowShelfParametricEqualizerFilter", maker<BRLowShelfParametricEqualizerFilter>()},
        {"HighShelfParametricEqualizerFilter", maker<BRHighShelfParametricEqualizerFilter>()},
        {"ToneFilter", maker<BRToneFilter>()},
        {"ToneComplementFilter", maker<BRToneComplementFilter>()},
        {"DCBlock", maker<BRDCBlock>()},
        {"CombFilterReverb", maker<BRCombFilterReverb>()},
    };
    // The list is a function-local static, built on the first call and handed out by reference, so
    // repeated calls cost nothing and see the same entries.
    return nodes;
}

// Kernels that take their values as they come.
const std::set<std::string> kUnclamped = {"Booster", "Panner", "AutoPanner", "StereoFieldLimiter", "Tremolo",
                                          "AmplitudeEnvelope", "Chorus", "Flanger", "CombFilterReverb"};

using BRKernelNodeTest = BREffectTest;

// Takes one node at a time through its whole life on the fixture's engine: creation, registration,
// defaults, extremes, stop, restart and teardown. The order matters, because the stopped check
// relies on the values having been put back first.
TEST_F(BRKernelNodeTest, EveryNodeIsBuiltConnectedDefaultedClampedAndRendered) {
    // Ties this list to the parameter table: a node added to one and not to the other ends the
    // test here, before the loop starts.
    ASSERT_EQ(allNodes().size(), BRKernelNodeInfo::all().size());
    for (const auto& [name, make] : allNodes()) {
        SCOPED_TRACE(name);
        const BRKernelNodeInfo& info = BRKernelNodeInfo::named(name);
        auto input = source(0.25f);
        auto node = make(input);
        ASSERT_TRUE(node->unit());
        // Compares addresses, not contents: the node must refer to the shared table entry itself.
        EXPECT_EQ(&node->info(), &info);
        EXPECT_EQ(node->avAudioUnit(), node->avAudioNode());
        EXPECT_EQ(node->avAudioUnit()->engine(), engine());
        // The input lands on bus 0 of the node's unit.
        auto point = engine()->inputConnectionPoint(node->avAudioUnit(), 0);
        // An assertion and not an expectation, because the next line dereferences the connection
        // point.
        ASSERT_TRUE(point);
        EXPECT_EQ(point->node(), input->avAudioNode());

        // Registration under the component description, name and version.
        const AudioComponentDescription desc = info.componentDescription();
        // The fields are type, subtype, manufacturer, flags and flags mask. Only the subtype comes
        // from the table, so it alone tells one node's component from another's.
        EXPECT_EQ(desc, (AudioComponentDescription{fourCC("aufx"), fourCC(info.subtype), fourCC("Brnd"), 2, 0}));
        // A null first argument starts the search at the head of the component list. The name and
        // version above begin as empty and 0, so a lookup that wrote nothing would fail both
        // comparisons.
        AudioComponent component = AudioComponentFindNext(nullptr, &desc);
        std::string registered;
        std::uint32_t version = 0;
        AudioComponentCopyName(component, &registered);
        AudioComponentGetVersion(component, &version);
        EXPECT_EQ(registered, "Local BR" + name);
        EXPECT_EQ(version, 0xFFFFFFFFu);
        EXPECT_TRUE(node->unit()->canProcessInPlace());

        // The published tree and the starting values, in the node and in the kernel.
        auto all = node->unit()->parameterTree()->allParameters();
        // The loop below indexes the tree with the table's positions, so the sizes have to agree
        // before it runs.
        ASSERT_EQ(all.size(), info.parameters.size());
        for (std::size_t i = 0; i < info.parameters.size(); ++i) {
            const auto& p = info.parameters[i];
            SCOPED_TRACE(p.identifier);
            EXPECT_EQ(all[i]->identifier(), p.identifier);
            EXPECT_EQ(all[i]->displayName(), p.displayName);
            EXPECT_EQ(all[i]->address(), p.address);
            // Audio unit parameters hold floats while the table holds doubles, so table numbers
            // are narrowed before they are compared with the tree. The node's own value is a
            // double and is compared unnarrowed.
            EXPECT_EQ(all[i]->minValue(), static_cast<float>(p.lowerBound));
            EXPECT_EQ(all[i]->maxValue(), static_cast<float>(p.upperBound));
            EXPECT_EQ(all[i]->unit(), p.unit);
            EXPECT_EQ(all[i]->flags(), p.flags);
            // Pointer equality: the node gives out the tree's own parameter object, so a host and
            // the node's user look at the same one.
            EXPECT_EQ(node->parameter(i), all[i]);
            EXPECT_EQ(node->value(i), p.defaultValue);
            EXPECT_EQ(all[i]->value(), static_cast<float>(p.defaultValue));
        }
        EXPECT_EQ(node->rampDuration(), BRSettings::rampDuration());
        EXPECT_TRUE(node->isStarted());

        // Out of range: the node keeps the value, the kernel holds its bound (its target is taken
        // up by the render).
        play(node);
        // Each step sets a value, renders a cycle and only then reads the parameter. Read before
        // the render, a ramped parameter need not show the new target yet.
        for (std::size_t i = 0; i < info.parameters.size(); ++i) {
            const auto& p = info.parameters[i];
            // setPingPong passes only 1 or 0, so a number far past the bounds is not something
            // that setter can produce. The chorus mode is left out in the same way.
            if (p.identifier == "chorusMode" || p.identifier == "pingPong") continue;
            SCOPED_TRACE(p.identifier);
            // Ten past either bound. For the phaser's notch frequency, whose upper bound is 4,
            // high is 14: the node must read back 14 and the kernel's parameter 4.
            const double high = p.upperBound + 10, low = p.lowerBound - 10;
            node->setValue(i, high);
            render(kCycle);
            EXPECT_EQ(node->value(i), high);
            // A kernel listed in kUnclamped has no bound to hold, so its parameter must show the
            // out-of-range number itself.
            EXPECT_FLOAT_EQ(node->parameter(i)->value(),
                            static_cast<float>(kUnclamped.count(name) ? high : p.upperBound));
            node->setValue(i, low);
            render(kCycle);
            EXPECT_EQ(node->value(i), low);
            EXPECT_FLOAT_EQ(node->parameter(i)->value(),
                            static_cast<float>(kUnclamped.count(name) ? low : p.lowerBound));
            // Puts the default back before the next parameter is pushed, so one extreme is tried
            // at a time and the later checks don't run with everything at its lowest.
            node->setValue(i, p.defaultValue);
        }

        // Renders; stopped, it passes its input unchanged (the envelope's closed gate excepted).
        auto started = render(4 * kCycle);
        // Also shows that the extremes just tried left no NaN or infinity circulating in the
        // kernel's state.
        EXPECT_TRUE(allFinite(started));
        node->stop();
        EXPECT_FALSE(node->isStarted());
        if (name != "AmplitudeEnvelope") {
            auto stopped = render(kCycle);
            // The source is a constant 0.25, so an untouched signal has that value at every frame,
            // and exact equality is right because no arithmetic may be applied. One sample is
            // taken inside the left channel and one at the very end of the right.
            EXPECT_EQ(stopped[0][100], 0.25f);
            EXPECT_EQ(stopped[1][kCycle - 1], 0.25f);
        }
        node->start();
        EXPECT_TRUE(node->isStarted());
        EXPECT_TRUE(allFinite(render(kCycle)));
        // The engine serves the next node too, so this one is taken out completely: rendering
        // stops first, then the output is disconnected, then the node and its input leave the
        // graph.
        engine()->stop();
        engine()->disconnectNodeOutput(node->avAudioUnit());
        node->detach();
        input->detach();
    }
}

// Follows single sends from the phaser to its kernel. Writing to the kernel directly plants a
// value the node doesn't know of, which shows whether a later setter call really sent something.
TEST_F(BRKernelNodeTest, ChangedValuesRampThroughTheParameterAndTheRampDurationIsAlwaysSent) {
    auto phaser = BRPhaser::create();
    auto* kernel = phaser->unit()->kernel();
    // Created without an input: attached, connected to nothing.
    EXPECT_TRUE(phaser->avAudioUnit()->engine());
    // Pairs with the check above: creation without an input still attaches the unit to the engine,
    // and the connection is made afterwards with the >> operator.
    EXPECT_FALSE(engine()->inputConnectionPoint(phaser->avAudioUnit(), 0));
    source() >> phaser;
    play(phaser);
    phaser->setNotchFrequency(10);
    render(kCycle);
    EXPECT_EQ(phaser->notchFrequency(), 10);
    EXPECT_FLOAT_EQ(kernel->getParameter(3), 4.0f);
    EXPECT_FLOAT_EQ(phaser->notchFrequencyParameter()->value(), 4.0f);

    // The same value again sends nothing: a value placed behind the node's back stays.
    kernel->setParameter(3, 2.0f, true);
    // The setter compares with the node's own stored 10, not with the kernel's 2 or the bound of
    // 4. Nothing goes out, and the 2 survives the render.
    phaser->setNotchFrequency(10);
    render(kCycle);
    EXPECT_FLOAT_EQ(kernel->getParameter(3), 2.0f);

    // The ramp duration goes to address 9 on every assignment.
    phaser->setRampDuration(0.5);
    // Overwrites the first 0.5 with 0.1, so the 0.5 read at the end can only have come from the
    // second, equal assignment.
    kernel->setParameter(9, 0.1f, false);
    phaser->setRampDuration(0.5);
    render(kCycle);
    EXPECT_FLOAT_EQ(kernel->getParameter(9), 0.5f);
    EXPECT_EQ(phaser->internalAU()->rampDuration(), 0.5);
    // Range and defaults are static and come from the table, so they can be read without a node.
    EXPECT_EQ(BRPhaser::notchFrequencyRange().upperBound, 4);
    EXPECT_EQ(BRPhaser::defaultLfoBPM(), 30);
}

// A unit whose construction fails, standing for a platform that gives no unit.
struct BRFailingUnit : BRKernelAudioUnit<struct BRFailingNode> {
    // The base's argument is evaluated before the base is constructed, so the throw leaves no
    // half-built unit behind.
    BRFailingUnit(const AudioComponentDescription&, AudioComponentInstantiationOptions)
        : BRKernelAudioUnit<struct BRFailingNode>(BRFailingUnit::fail()) {}
    // Never returns. The return type is there only so that the call can stand as the base
    // constructor's argument.
    static AudioComponentDescription fail() { throw NSError(NSOSStatusErrorDomain, -1); }
};
// Borrows the real panner's table entry through its type name, which is why the log is expected to
// name the panner's file and initializer.
struct BRFailingNode : BRKernelEffect<BRFailingNode, BRFailingUnit> {
    static constexpr const char* typeName = "Panner";
    static std::shared_ptr<BRFailingNode> create(double pan) { return make(nullptr, std::vector<double>{pan}); }
    BRFailingNode(Key, std::vector<double> v) : BRKernelEffect(std::move(v)) {}
};

// Covers the node's life when instantiation throws: creation still yields a usable object, and
// each setter works on the node's own copy of the values.
TEST_F(BRKernelNodeTest, WithoutAUnitTheNodeLogsOnceAndKeepsWhatItIsGiven) {
    // Must exist before the node is created, since the records are written during creation.
    OSLogCapture capture;
    auto node = BRFailingNode::create(0.3);
    expectNoUnitRecords(capture.messages(), "BRPanner.cpp", "init(_:pan:)");
    EXPECT_FALSE(node->unit());
    EXPECT_FALSE(node->isStarted());
    // Must be harmless with no unit behind it, as must the two setters that follow.
    node->start();
    node->setValue(0, 7);
    node->setRampDuration(2);
    // The node's copy is the only place left to read from, so the value comes back exactly as
    // given.
    EXPECT_EQ(node->value(0), 7);
    EXPECT_EQ(node->rampDuration(), 2);
    // The real panner registers again and works.
    EXPECT_TRUE(BRPanner::create()->unit());
}

}  // namespace
