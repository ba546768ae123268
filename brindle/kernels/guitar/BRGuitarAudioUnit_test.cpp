// The two guitar-processor units: their published trees, the two clamping paths, the channel
// check at allocation, set-up state, start and bypass.
#include "brindle/kernels/guitar/BRGuitarAudioUnit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/kernels/guitar/BRDynaRageCompressorAudioUnit.hpp"
#include "brindle/kernels/guitar/BRRhinoGuitarProcessorAudioUnit.hpp"

namespace {

using U = AudioUnitParameterUnit;

// One expected parameter. A row's position in the list given to expectTree is its expected
// address.
struct Row {
    const char* identifier;
    const char* name;
    float minimum, maximum;
    U unit;
    float defaultValue;
};

// Registers the class under the subtype and then creates it through the component description,
// rather than calling the constructor. The cast gives null if the instance is of another class.
// firstFault calls this for every case, so the same description is registered repeatedly.
template <class Unit>
std::shared_ptr<Unit> make(const char* subtype) {
    const auto desc = BRComponentDescription::effect(subtype);
    AUAudioUnit::registerSubclass<Unit>(desc, "Local test unit", BRComponentVersion);
    return std::dynamic_pointer_cast<Unit>(AUAudioUnit::instantiate(desc));
}

// Compares the published tree with the rows, then the kernel with the same defaults. The ASSERT
// lines leave only this function, so the calling test carries on with its next unit.
template <class Unit>
void expectTree(Unit& unit, const std::vector<Row>& rows) {
    auto tree = unit.parameterTree();
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->allParameters().size(), rows.size());
    for (std::size_t address = 0; address < rows.size(); ++address) {
        const Row& r = rows[address];
        // The rows are checked in a loop, so a failure message needs the identifier to show which
        // row it came from.
        SCOPED_TRACE(r.identifier);
        auto p = AUParameterTreeExt::parameterForKey(*tree, r.identifier);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->address(), address);
        EXPECT_EQ(p->displayName(), r.name);
        EXPECT_EQ(p->minValue(), r.minimum);
        EXPECT_EQ(p->maxValue(), r.maximum);
        EXPECT_EQ(p->unit(), r.unit);
        EXPECT_EQ(p->flags(), 0u);
        EXPECT_FLOAT_EQ(p->value(), r.defaultValue);
        // No render has happened yet: createParameters itself must have handed the default to the
        // kernel.
        EXPECT_FLOAT_EQ(unit.kernel().getParameter(address), r.defaultValue);
    }
}

// The expected values are written out as literals instead of being read from kParameters, so an
// accidental change to a table fails here. A deliberate change has to be made in both places.
TEST(BRGuitarAudioUnitTest, TreesPublishTheirParameters) {
    auto dynaUnit = make<BRDynaRageCompressorAudioUnit>("dldr");
    auto& dyna = *dynaUnit;
    expectTree(dyna, {{"ratio", "Ratio to compress with, a value > 1 will compress", 1, 20, U::Hertz, 1},
                      {"threshold", "Threshold (in dB) 0 = max", -100, 0, U::Generic, 0},
                      {"attackDuration", "Attack duration", 0.1f, 500, U::Seconds, 0.1f},
                      {"releaseDuration", "Release duration", 0.1f, 500, U::Seconds, 0.1f},
                      {"rage", "Rage Amount", 0.1f, 20, U::Generic, 0.1f}});
    auto rhinoUnit = make<BRRhinoGuitarProcessorAudioUnit>("dlrh");
    auto& rhino = *rhinoUnit;
    expectTree(rhino, {{"preGain", "Pregain", 0, 10, U::Generic, 5},
                       {"postGain", "Postgain", 0, 1, U::Generic, 0.7f},
                       {"lowGain", "Low frequencies.", -1, 1, U::Generic, 0},
                       {"midGain", "Mid frequencies.", -1, 1, U::Generic, 0},
                       {"highGain", "High frequencies.", -1, 1, U::Generic, 0},
                       {"distortion", "Distortion Amount", 1, 20, U::Generic, 1}});
    // Rhino's six parameters take addresses 0 to 5, so 6 is the first one past the table.
    EXPECT_EQ(rhino.kernel().getParameter(6), 0.0f);
}

// Covers the three ways a value reaches a kernel: the units' direct setters, setParameter as used
// by the tree's observer, and startRamp as used for ramps.
TEST(BRGuitarAudioUnitTest, SettersTreeValuesAndRampsClampToTheirBounds) {
    auto dynaUnit = make<BRDynaRageCompressorAudioUnit>("dldr");
    auto& dyna = *dynaUnit;
    auto& dk = dyna.kernel();
    struct Case {
        void (BRDynaRageCompressorAudioUnit::*set)(float);
        AUParameterAddress address;
        float given, held;
    };
    // Each case gives the setter, its address, the value passed and the value the kernel must
    // hold; a ratio of 40 is held at 20. Order matters for attack: 5 is in range and kept, then
    // 0.01 is raised to 0.1, and the checks after the loop rely on that second call being the
    // last.
    const Case dynaCases[] = {
        {&BRDynaRageCompressorAudioUnit::setRatio, 0, 40, 20},
        {&BRDynaRageCompressorAudioUnit::setThreshold, 1, -200, -100},
        {&BRDynaRageCompressorAudioUnit::setAttackDuration, 2, 5, 5},  // one set of bounds on every path
        {&BRDynaRageCompressorAudioUnit::setAttackDuration, 2, 0.01f, 0.1f},
        {&BRDynaRageCompressorAudioUnit::setReleaseDuration, 3, 900, 500},
        {&BRDynaRageCompressorAudioUnit::setRage, 4, 0, 0.1f},
    };
    for (const Case& c : dynaCases) {
        (dyna.*c.set)(c.given);
        EXPECT_FLOAT_EQ(dk.getParameter(c.address), c.held) << c.address;
    }
    EXPECT_FLOAT_EQ(dyna.attackDuration(), 0.01f);  // the getter returns what was given
    // The setter writes the clamped value into `data` as well as the ramper, so it can be seen
    // without rendering a frame.
    EXPECT_FLOAT_EQ(dk.data.attackDuration, 0.1f);
    dyna.setRageIsOn(false);
    EXPECT_FALSE(dyna.rageIsOn());
    EXPECT_FALSE(dk.data.rageIsOn.load());

    auto rhinoUnit = make<BRRhinoGuitarProcessorAudioUnit>("dlrh");
    auto& rhino = *rhinoUnit;
    auto& rk = rhino.kernel();
    rhino.setLowGain(3);
    EXPECT_EQ(rk.getParameter(2), 1.0f);
    rhino.setDistortion(0);
    EXPECT_EQ(rk.getParameter(5), 1.0f);
    // setParameter clamps to the tree's range of -1 to 1, not to the wider ramp bounds, so 5
    // becomes 1.
    rk.setParameter(2, 5);
    EXPECT_EQ(rk.getParameter(2), 1.0f);
    // A ramp event may go further on the band gains.
    rk.startRamp(2, 5, 0);
    EXPECT_EQ(rk.getParameter(2), 5.0f);
    // The ramp bounds still limit a band gain: 50 stops at 10. With a duration of 0 the target is
    // expected to be readable at once.
    rk.startRamp(2, 50, 0);
    EXPECT_EQ(rk.getParameter(2), 10.0f);
    // For pre-gain the ramp bounds and the tree's range are both 0 to 10, so a ramp gains no extra
    // room.
    rk.startRamp(0, 50, 0);
    EXPECT_EQ(rk.getParameter(0), 10.0f);
    rk.startRamp(9, 1, 0);  // outside the table: ignored
}

// First tries an allocation that must fail, then corrects the input format and allocates the same
// unit, showing that a refusal does not stop a later success.
TEST(BRGuitarAudioUnitTest, AllocationChecksChannelsAndMarksSetUp) {
    auto rhinoUnit = make<BRRhinoGuitarProcessorAudioUnit>("dlrh");
    auto& rhino = *rhinoUnit;
    EXPECT_FALSE(rhino.isSetUp());
    // A unit counts as playing from construction, since the kernel's started flag begins true;
    // set-up is a separate flag that reset() raises.
    EXPECT_TRUE(rhino.isPlaying());
    (*rhino.inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, 1));
    std::optional<NSError> error;
    // Only the input was made mono, so its channel count no longer matches the output's. The next
    // test sets both busses to mono and can allocate.
    EXPECT_FALSE(rhino.allocateRenderResourcesAndReturnError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
    EXPECT_EQ(error->code(), -10875);
    EXPECT_FALSE(rhino.renderResourcesAllocated());
    // The kernel's reset comes after the base class's allocation, so a refused allocation never
    // reaches it and the unit stays not set up.
    EXPECT_FALSE(rhino.isSetUp());

    (*rhino.inputBusses())[0]->setFormat(AVAudioFormat::standard(44100, 2));
    EXPECT_TRUE(rhino.allocateRenderResourcesAndReturnError(&error));
    EXPECT_TRUE(rhino.isSetUp());
    // Bypass works by clearing the kernel's started flag, the one isPlaying reads. start() is
    // therefore expected to make the unit play again even though bypass was never switched off.
    rhino.setShouldBypassEffect(true);
    EXPECT_FALSE(rhino.isPlaying());
    rhino.start();
    EXPECT_TRUE(rhino.isPlaying());
    rhino.stop();
    EXPECT_FALSE(rhino.isPlaying());
    rhino.deallocateRenderResources();
}

TEST(BRGuitarAudioUnitTest, RhinoRendersAMonoStreamOnItsLeftBlocks) {
    auto rhinoUnit = make<BRRhinoGuitarProcessorAudioUnit>("dlrh");
    auto& rhino = *rhinoUnit;
    const auto mono = AVAudioFormat::standard(44100, 1);
    (*rhino.inputBusses())[0]->setFormat(mono);
    (*rhino.outputBusses())[0]->setFormat(mono);
    rhino.allocateRenderResources();
    auto out = AudioBufferListCreate(1, 512 * sizeof(float));
    AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames,
                                     NSInteger, AudioBufferList* in) {
        for (AUAudioFrameCount i = 0; i < frames; ++i) AudioBufferListChannel(in, 0)[i] = 0.01f;
        return AUAudioUnitStatus{noErr};
    };
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;
    // Eight cycles of 512 frames are 4096 frames, about 93 ms at 44100 Hz, which lets the ramps
    // and filters settle before the last sample is compared.
    for (int cycle = 0; cycle < 8; ++cycle) ASSERT_EQ(rhino.renderBlock()(&flags, &ts, 512, 0, out.get(), pull), noErr);
    // A settled constant: pre-gain 5, the saturator's curve, the make-up 1.25 and post-gain 0.7.
    const float k = 2;
    // The input 0.01 times pre-gain 5 is 0.05, and k is twice the default distortion of 1. The
    // first stage gives about 0.090, the second about 0.161, and the gains 1.25 and 0.7 bring the
    // result to about 0.141. The three bands are at 0 and are expected to leave the constant
    // alone.
    const float once = std::atan(k * 0.05f) / std::atan(k);
    const float expected = 0.7f * 1.25f * std::atan(k * once) / std::atan(k);
    EXPECT_NEAR(AudioBufferListChannel(out.get(), 0)[511], expected, 1e-3f);

    // A failed pull is returned unchanged.
    AURenderPullInputBlock failing = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                        NSInteger, AudioBufferList*) { return AUAudioUnitStatus{-50}; };
    EXPECT_EQ(rhino.renderBlock()(&flags, &ts, 512, 0, out.get(), failing), -50);
}

// Fed finite noise, each unit gives finite, bounded samples whatever a parameter is told, through
// either path: at its ends, past them, at 0, at ±1e30 and NaN, for a quarter second. The bound
// allows the top band's highest ramped gain, 10, which is a boost of 150 dB.
template <class Unit>
std::string firstFault(const char* subtype) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The table is copied, so the loops do not depend on the temporary unit, which is destroyed at
    // the end of this statement.
    const auto table = make<Unit>(subtype)->kernel().parameters();
    for (std::size_t address = 0; address < table.size(); ++address) {
        const BRGuitarParameter& p = table[address];
        const float span = p.maximum - p.minimum;
        // The third and fourth values lie beyond the range by its full span plus 1. For
        // distortion, 1 to 20, the span is 19 and they are -19 and 40.
        for (const float v : {p.minimum, p.maximum, p.minimum - span - 1, p.maximum + span + 1, 0.0f, 1e30f, -1e30f, nan})
            for (const bool ramped : {false, true}) {
                // A new unit for each case keeps filter state and earlier settings from leaking
                // into the next one. The value is given after allocation, because allocating
                // resets the kernel's rampers.
                auto unit = make<Unit>(subtype);
                unit->allocateRenderResources();
                // The 64-frame ramp ends inside the first 512-frame cycle, so the other cycles run
                // at its target.
                if (ramped) unit->kernel().startRamp(address, v, 64);
                else unit->kernel().setParameter(address, v);
                auto out = AudioBufferListCreate(2, 512 * sizeof(float));
                // The fixed seed gives each case the same noise, so results are comparable and a
                // failure can be repeated.
                std::mt19937 rng(3);
                AURenderPullInputBlock pull = [&](AudioUnitRenderActionFlags*, const AudioTimeStamp*,
                                                  AUAudioFrameCount frames, NSInteger, AudioBufferList* in) {
                    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
                    for (UInt32 c = 0; c < in->mNumberBuffers; ++c)
                        for (AUAudioFrameCount i = 0; i < frames; ++i) AudioBufferListChannel(in, c)[i] = d(rng);
                    return AUAudioUnitStatus{noErr};
                };
                AudioTimeStamp ts{};
                ts.mFlags = kAudioTimeStampSampleTimeValid;
                AudioUnitRenderActionFlags flags = 0;
                // The label names the failing setting, for example "ratio=40.000000 ramped".
                const std::string where = std::string(p.identifier) + "=" + std::to_string(v) + (ramped ? " ramped" : "");
                // 22 cycles of 512 frames are 11264 frames, which is the quarter second at 44100
                // Hz.
                for (int cycle = 0; cycle < 22; ++cycle) {
                    if (unit->renderBlock()(&flags, &ts, 512, 0, out.get(), pull) != noErr) return where + ": render failed";
                    ts.mSampleTime += 512;
                    for (UInt32 c = 0; c < out->mNumberBuffers; ++c)
                        for (int i = 0; i < 512; ++i) {
                            const float x = AudioBufferListChannel(out.get(), c)[i];
                            // isfinite has to be asked as well: a NaN compares false with the
                            // bound and would pass the second test alone.
                            if (!std::isfinite(x) || std::fabs(x) > 1e5f) return where + ": " + std::to_string(x);
                        }
                }
            }
    }
    // An empty string means no fault was found.
    return {};
}

// Comparing with an empty string makes a failure print the label of the first bad setting.
TEST(BRGuitarAudioUnitTest, FiniteInputGivesFiniteBoundedOutputAtEverySetting) {
    EXPECT_EQ(firstFault<BRRhinoGuitarProcessorAudioUnit>("dlrh"), "");
    EXPECT_EQ(firstFault<BRDynaRageCompressorAudioUnit>("dldr"), "");
}

}  // namespace
