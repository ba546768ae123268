/*
 * Supplies what the mixer-shaped base needs to act as this filter: the unit's description, a table
 * of two parameters and the starting values in table order.
 */
#include "brindle/filters/BRHighPassFilter.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // Rows hold id, lower bound, upper bound and default. A cutoff set to 30000 is stored as
    // 22050, and one set to -1 as 0.
    static const std::vector<BRWrappedParameter> t = {{0, 0, 22050, 6900}, {1, -20, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRHighPassFilter::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("hpas"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRHighPassFilter> BRHighPassFilter::create(const std::shared_ptr<BRNode>& input, double cutoffFrequency, double resonance) {
    return std::make_shared<BRHighPassFilter>(std::vector<double>{cutoffFrequency, resonance}, input);
}

BRHighPassFilter::BRHighPassFilter(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
