/*
 * Supplies the base effect with the platform's limiter unit, three table rows and the starting
 * values in the same order.
 */
#include "brindle/effects/dynamics/BRPeakLimiter.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // Index and unit id agree in these rows. The bounds act on later changes:
    // `setAttackDuration(0)` stores and sends 0.001, and `setPreGain(-100)` gives −40.
    static const std::vector<BRWrappedParameter> t = {{0, 0.001, 0.03, 0.012}, {1, 0.001, 0.06, 0.024}, {2, -40, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRPeakLimiter::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("lmtr"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRPeakLimiter> BRPeakLimiter::create(const std::shared_ptr<BRNode>& input, double attackDuration, double decayDuration, double preGain) {
    return std::make_shared<BRPeakLimiter>(std::vector<double>{attackDuration, decayDuration, preGain}, input);
}

BRPeakLimiter::BRPeakLimiter(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
