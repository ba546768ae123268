/*
 * Turns the mixer-shaped base into this filter by giving it the unit's description, a table of two
 * parameters and the starting values, cutoff first and gain second.
 */
#include "brindle/filters/BRHighShelfFilter.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // The cutoff's default is also its lower bound, so the setter can only raise it: 5000 is
    // stored as 10000, 15000 stays, and 30000 becomes 22050.
    static const std::vector<BRWrappedParameter> t = {{0, 10000, 22050, 10000}, {1, -40, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRHighShelfFilter::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("hshf"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRHighShelfFilter> BRHighShelfFilter::create(const std::shared_ptr<BRNode>& input, double cutOffFrequency, double gain) {
    return std::make_shared<BRHighShelfFilter>(std::vector<double>{cutOffFrequency, gain}, input);
}

BRHighShelfFilter::BRHighShelfFilter(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
