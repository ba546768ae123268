/*
 * Creates the node, sets up its unit and passes on the rage switch, which travels apart from the
 * five numeric values.
 */
#include "brindle/effects/guitar/BRDynaRageCompressor.hpp"

std::shared_ptr<BRDynaRageCompressor> BRDynaRageCompressor::create(const std::shared_ptr<BRNode>& input, double ratio,
                                                                   double threshold, double attackDuration,
                                                                   double releaseDuration, double rage,
                                                                   bool rageIsOn) {
    auto node = std::make_shared<BRDynaRageCompressor>(
        Key{}, std::array<double, 5>{ratio, threshold, attackDuration, releaseDuration, rage}, rageIsOn);
    // The switch has no entry in `kSetters`, so it is sent separately, once set-up has succeeded.
    if (node->setUp(input)) node->internalAU_->setRageIsOn(rageIsOn);
    return node;
}

void BRDynaRageCompressor::setRageIsOn(bool on) {
    // Without a unit the call still records the flag for `rageIsOn()`.
    if (internalAU_) internalAU_->setRageIsOn(on);
    rageIsOn_ = on;
}
