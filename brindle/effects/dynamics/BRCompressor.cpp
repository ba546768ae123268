/*
 * Supplies the base effect with the dynamics unit's description, a table of five parameters and
 * the starting values. The table and the vector built in `create` share one order, which the
 * accessors in the header index.
 */
#include "brindle/effects/dynamics/BRCompressor.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // Rows hold unit id, lower bound, upper bound and start value. Ids 2 and 3 have no row, so
    // index and id part after the second row: `setAttackDuration` uses index 2, which sends to id
    // 4.
    static const std::vector<BRWrappedParameter> t = {{0, -40, 20, -20}, {1, 0.1, 40, 5}, {4, 0.0001, 0.2, 0.001}, {5, 0.01, 3, 0.05}, {6, -40, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRCompressor::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("dcmp"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRCompressor> BRCompressor::create(const std::shared_ptr<BRNode>& input, double threshold, double headRoom, double attackDuration, double releaseDuration, double masterGain) {
    return std::make_shared<BRCompressor>(std::vector<double>{threshold, headRoom, attackDuration, releaseDuration, masterGain}, input);
}

BRCompressor::BRCompressor(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
