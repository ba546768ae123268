/*
 * Describes the platform unit and hands the base one table row per unit parameter, in the order in
 * which `create` lists its values. Rows ending in 100 hold a 0 … 1 value that goes out in percent,
 * so 0.5 is sent as 50.
 */
#include "brindle/effects/distortion/BRDistortion.hpp"

#include "brindle/internals/BRHelpers.hpp"

const AudioComponentDescription& BRDistortion::ComponentDescription() {
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid for later callers.
    static const AudioComponentDescription desc{kAudioUnitType_Effect, fourCC("dist"), kAudioUnitManufacturer_Apple, 0, 0};
    return desc;
}

BRDistortion::BRDistortion(const std::shared_ptr<BRNode>& input, std::vector<double> values)
    : BRUnitMixEffect(std::make_shared<AVAudioUnitEffect>(BRDistortion::ComponentDescription()),
                      {{0, 0.1, 500}, {1, 0.1, 50}, {2, 0, 1, 100}, {3, 0, 1, 100}, {4, 0, 1, 100}, {5, 0, 1, 100}, {6, 0, 1, 100}, {7, 0, 1, 100}, {8, 0, 1, 100}, {9, 0, 1, 100}, {10, 0.5, 8000}, {11, 0.5, 8000}, {12, 0, 1, 100}, {13, 0, 1, 100}, {14, -80, 20}, {15, 0, 1, 100}}, std::move(values), 15, 0.5, input, {}, {}) {}
