/*
 * Wraps the dynamics unit with both its compression and its expansion settings. `create` packs
 * seven values in table order, and the base effect stores them, builds the graph and sends them to
 * the unit.
 */
#include "brindle/effects/dynamics/BRDynamicsProcessor.hpp"

#include "brindle/internals/BRHelpers.hpp"

namespace {
const std::vector<BRWrappedParameter>& table() {
    // Ids run from 0 to 6 without a gap, so here a row's index equals its unit id. The bounds
    // belong to this wrapper: attack spans 0.001 … 0.3, while the compressor's table has 0.0001 …
    // 0.2.
    static const std::vector<BRWrappedParameter> t = {{0, -100, 20, -20}, {1, 0.1, 40, 5}, {2, 1, 50, 2}, {3, -120, 0, 0}, {4, 0.001, 0.3, 0.001}, {5, 0.01, 3, 0.05}, {6, -40, 40, 0}};
    return t;
}
}  // namespace

const AudioComponentDescription& BRDynamicsProcessor::ComponentDescription() {
    static const AudioComponentDescription desc = {kAudioUnitType_Effect, fourCC("dcmp"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

std::shared_ptr<BRDynamicsProcessor> BRDynamicsProcessor::create(const std::shared_ptr<BRNode>& input, double threshold, double headRoom, double expansionRatio, double expansionThreshold, double attackDuration, double releaseDuration, double masterGain, double compressionAmount, double inputAmplitude, double outputAmplitude) {
    (void)compressionAmount;
    (void)inputAmplitude;
    (void)outputAmplitude;
    // The three meter arguments stay out of the vector, which has to match the seven table rows.
    return std::make_shared<BRDynamicsProcessor>(std::vector<double>{threshold, headRoom, expansionRatio, expansionThreshold, attackDuration, releaseDuration, masterGain}, input);
}

BRDynamicsProcessor::BRDynamicsProcessor(std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : BRMixerShapedEffect(ComponentDescription(), table(), std::move(values), input) {}
