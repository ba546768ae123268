// The four built-in filter wrappers' own data: what each property starts at, how its setter
// clamps, and what reaches the unit.
#include "brindle/filters/BRHighPassFilter.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "brindle/effects/testing/BREffectTesting.hpp"
#include "brindle/filters/BRHighShelfFilter.hpp"
#include "brindle/filters/BRLowPassFilter.hpp"
#include "brindle/filters/BRLowShelfFilter.hpp"

namespace {

// One property of one filter with the concrete class hidden behind functions, so a single table of
// cases can cover four classes. The id names the unit parameter that the property is expected to
// reach.
struct Property {
    std::function<std::shared_ptr<BRMixerShapedEffect>()> make;  // with the defaults
    std::function<double(const BRMixerShapedEffect&)> get;
    std::function<void(BRMixerShapedEffect&, double)> set;
    AudioUnitParameterID id;
};

// N is deduced from both member pointers, so getter and setter have to be declared in the same
// filter class; a pointer to an inherited accessor would deduce the base instead.
template <class N>
Property property(double (N::*get)() const, void (N::*set)(double), AudioUnitParameterID id) {
    // make() returns the base type, and the two lambdas below cast back without a check. They may
    // only be given a node of class N, such as one from this same Property's make().
    return {[] { return std::static_pointer_cast<BRMixerShapedEffect>(N::create()); },
            [get](const BRMixerShapedEffect& n) { return (static_cast<const N&>(n).*get)(); },
            [set](BRMixerShapedEffect& n, double v) { (static_cast<N&>(n).*set)(v); }, id};
}

// These objects are set up during static initialisation, before a test has prepared the engine.
// They store only member pointers and ids; a node first comes into being when a test calls make().
const Property hpCutoff = property(&BRHighPassFilter::cutoffFrequency, &BRHighPassFilter::setCutoffFrequency, 0);
const Property hpResonance = property(&BRHighPassFilter::resonance, &BRHighPassFilter::setResonance, 1);
const Property lpCutoff = property(&BRLowPassFilter::cutoffFrequency, &BRLowPassFilter::setCutoffFrequency, 0);
const Property lpResonance = property(&BRLowPassFilter::resonance, &BRLowPassFilter::setResonance, 1);
const Property lsCutoff = property(&BRLowShelfFilter::cutoffFrequency, &BRLowShelfFilter::setCutoffFrequency, 0);
const Property lsGain = property(&BRLowShelfFilter::gain, &BRLowShelfFilter::setGain, 1);
const Property hsCutoff = property(&BRHighShelfFilter::cutoffFrequency, &BRHighShelfFilter::setCutoffFrequency, 0);
const Property hsGain = property(&BRHighShelfFilter::gain, &BRHighShelfFilter::setGain, 1);

using BRFilterWrapperTest = BREffectTest;

// Two limits are checked apart: the setter's clamp decides what the node reports, and the unit's
// own range decides what the unit holds. They differ for the high-pass cutoff, where -1 is stored
// as 0 and the unit holds 10.
TEST_F(BRFilterWrapperTest, PropertiesStartAtTheirDefaultsAndTheSettersClamp) {
    const struct {
        const char* name;
        const Property& p;
        double starts, given, stored;
        float unitHolds;  // the unit keeps a value within its own range
    } cases[] = {
        {"high-pass cutoff above", hpCutoff, 6900, 30000, 22050, 22050},
        {"high-pass cutoff low", hpCutoff, 6900, 5, 5, 10},
        {"high-pass cutoff below", hpCutoff, 6900, -1, 0, 10},
        {"high-pass resonance above", hpResonance, 0, 50, 40, 40},
        {"high-pass resonance below", hpResonance, 0, -30, -20, -20},
        {"low-pass cutoff low", lpCutoff, 6900, 5, 10, 10},
        {"low-pass cutoff above", lpCutoff, 6900, 30000, 22050, 22050},
        {"low-pass resonance above", lpResonance, 0, 50, 40, 40},
        {"low-pass resonance below", lpResonance, 0, -30, -20, -20},
        {"low shelf cutoff above", lsCutoff, 80, 500, 200, 200},
        {"low shelf cutoff below", lsCutoff, 80, 5, 10, 10},
        {"low shelf gain below", lsGain, 0, -60, -40, -40},
        {"low shelf gain above", lsGain, 0, 60, 40, 40},
        {"high shelf cutoff below", hsCutoff, 10000, 5000, 10000, 10000},
        {"high shelf cutoff above", hsCutoff, 10000, 30000, 22050, 22050},
        {"high shelf cutoff inside", hsCutoff, 10000, 15000, 15000, 15000},
        {"high shelf gain below", hsGain, 0, -60, -40, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, so the check of the starting value does not see what an
        // earlier case has set.
        auto node = c.p.make();
        EXPECT_EQ(c.p.get(*node), c.starts);
        // The unit holds floats, hence the cast before an exact comparison.
        EXPECT_EQ(unitParameter(node->au()->audioUnit(), c.p.id), static_cast<float>(c.starts));
        c.p.set(*node, c.given);
        EXPECT_EQ(c.p.get(*node), c.stored);
        EXPECT_EQ(unitParameter(node->au()->audioUnit(), c.p.id), c.unitHolds);
        // The engine is shared by all cases, so the node is taken out before the next one is made.
        node->detach();
    }
}

// Both creation values lie outside the setters' ranges of 10 to 200 and -40 to 40, yet the node
// reports them unchanged.
TEST_F(BRFilterWrapperTest, CreationValuesAreKeptAsGivenAndOnlyTheSettersClamp) {
    auto shelf = BRLowShelfFilter::create(nullptr, 1000, -60);
    EXPECT_EQ(shelf->cutoffFrequency(), 1000);
    EXPECT_EQ(shelf->gain(), -60);
    EXPECT_EQ(unitParameter(shelf->au()->audioUnit(), 0), 200.0f);  // the unit's own bound
    // The same 1000 that creation kept now goes through the setter and is stored as 200.
    shelf->setCutoffFrequency(1000);
    EXPECT_EQ(shelf->cutoffFrequency(), 200);
    // 150 lies inside the setter's range and the unit's, so it arrives unchanged.
    shelf->setCutoffFrequency(150);
    EXPECT_EQ(unitParameter(shelf->au()->audioUnit(), 0), 150.0f);

    // The high shelf's cut-off is given as `cutOffFrequency` and read as `cutoffFrequency`.
    auto high = BRHighShelfFilter::create(nullptr, 12000, 6);
    // 12000 lies between the shelf's bounds of 10000 and 22050, so node and unit agree from
    // creation on.
    EXPECT_EQ(high->cutoffFrequency(), 12000);
    EXPECT_EQ(unitParameter(high->au()->audioUnit(), 0), 12000.0f);
    EXPECT_EQ(unitParameter(high->au()->audioUnit(), 1), 6.0f);
}

}  // namespace
