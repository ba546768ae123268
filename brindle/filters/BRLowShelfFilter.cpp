/*
 * Builds the low shelf from a component description, a two-row parameter table and a vector of
 * values, all handed to the base constructor.
 */
#include "brindle/filters/BRLowShelfFilter.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // Row 0 is the cutoff and row 1 the gain, the order create packs its values in; the closing 80
    // and 0 match create's default arguments.
    static const std::vector<BRWrappedParameter> t = {{0, 10, 200, 80}, {1, -40, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRLowShelfFilter::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("lshf"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRLowShelfFilter> BRLowShelfFilter::create(const std::shared_ptr<BRNode>& input, double cutoffFrequency, double gain) {
    return std::make_shared<BRLowShelfFilter>(std::vector<double>{cutoffFrequency, gain}, input);
}

BRLowShelfFilter::BRLowShelfFilter(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
