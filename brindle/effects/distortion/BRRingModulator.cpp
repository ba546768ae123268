/*
 * Drives the distortion unit through four rows, so a value's index is not its unit id: balance has
 * index 2 but id 12. The extra pair sets id 13, the ring modulation mix, to 100 percent.
 */
#include "brindle/effects/distortion/BRRingModulator.hpp"

#include "brindle/effects/distortion/BRDistortion.hpp"

BRRingModulator::BRRingModulator(const std::shared_ptr<BRNode>& input, std::vector<double> values)
    : BRUnitMixEffect(std::make_shared<AVAudioUnitEffect>(BRDistortion::ComponentDescription()),
                      {{10, 0.1, 8000}, {11, 0.1, 8000}, {12, 0, 1, 100}, {15, 0, 1, 100}}, std::move(values), 3, 1, input, {{13, 100.0f}}, {}) {}

const AudioComponentDescription& BRRingModulator::ComponentDescription() { return BRDistortion::ComponentDescription(); }
