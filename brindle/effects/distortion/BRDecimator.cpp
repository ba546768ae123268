/*
 * Sets up the shared distortion unit with three rows, each scaled by 100, so a decimation of 0.5
 * is sent as 50.
 */
#include "brindle/effects/distortion/BRDecimator.hpp"

#include "brindle/effects/distortion/BRDistortion.hpp"

// The mix is row 2, the one stop() sets to 0. The three fixed zeros are sent after the rows.
BRDecimator::BRDecimator(const std::shared_ptr<BRNode>& input, std::vector<double> values)
    : BRUnitMixEffect(std::make_shared<AVAudioUnitEffect>(BRDistortion::ComponentDescription()),
                      {{3, 0, 1, 100}, {4, 0, 1, 100}, {15, 0, 1, 100}}, std::move(values), 2, 1, input, {}, {{9, 0.0f}, {13, 0.0f}, {2, 0.0f}}) {}

const AudioComponentDescription& BRDecimator::ComponentDescription() { return BRDistortion::ComponentDescription(); }
