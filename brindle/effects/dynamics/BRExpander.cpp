/*
 * Wraps the dynamics unit with its expansion settings, attack, release and master gain. `create`
 * passes on the five values that have a table row and drops its other arguments.
 */
#include "brindle/effects/dynamics/BRExpander.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // The table starts at id 2, so the first two indices lie two below their ids:
    // `setExpansionThreshold(-30)` clamps against row 1 and sends −30 to id 3.
    static const std::vector<BRWrappedParameter> t = {{2, 1, 50, 2}, {3, -120, 0, 0}, {4, 0.0001, 0.2, 0.001}, {5, 0.01, 3, 0.05}, {6, -40, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRExpander::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("dcmp"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRExpander> BRExpander::create(const std::shared_ptr<BRNode>& input, double threshold, double headRoom, double expansionRatio, double expansionThreshold, double attackDuration, double releaseDuration, double masterGain, double compressionAmount, double inputAmplitude, double outputAmplitude) {
    (void)compressionAmount;
    (void)inputAmplitude;
    (void)outputAmplitude;
    (void)threshold;
    (void)headRoom;
    // `threshold` and `headRoom` have no row here, so the unit's ids 0 and 1 are not written.
    return std::make_shared<BRExpander>(std::vector<double>{expansionRatio, expansionThreshold, attackDuration, releaseDuration, masterGain}, input);
}

BRExpander::BRExpander(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
