/*
 * Sends the booster's gains, ramp length and ramp curve to its unit. A changed gain goes through
 * the parameter objects once the unit is set up and is sent immediately before that; decibels are
 * converted and pass through the same setter.
 */
#include "brindle/effects/mixing/BRBooster.hpp"

#include <cmath>

void BRBoosterAudioUnit::setRampType(BRSettings::RampType type) {
    rampType_ = type;
    setParameterWithAddress(kRampTypeAddress, static_cast<AUValue>(type.rawValue()));
}

std::shared_ptr<BRBooster> BRBooster::create(const std::shared_ptr<BRNode>& input, double gain) {
    return make(input, gain);
}

// The base implementation runs first; the ramp length and curve follow, and are left out when
// there is no unit. The ramp duration address must hold a value, since it is dereferenced here.
void BRBooster::pushInitialValues() {
    BRKernelNode::pushInitialValues();
    auto unit = internalAU();
    if (!unit) return;
    unit->setParameterImmediatelyWithAddress(*info().rampDurationAddress, static_cast<AUValue>(rampDuration()));
    unit->setRampType(rampType_);
}

void BRBooster::setGain(double v) {
    if (v != gain_ && unit()) {
        if (unit()->isSetUp()) {
            if (leftGainParameter()) leftGainParameter()->setValue(static_cast<AUValue>(v));
            if (rightGainParameter()) rightGainParameter()->setValue(static_cast<AUValue>(v));
        } else {
            sendImmediately(0, v);
            sendImmediately(1, v);
        }
    }
    gain_ = v;
    // Both sides follow, so a later side assignment compares with what the kernel holds.
    values_[0] = v;
    values_[1] = v;
}

// A gain of 2 gives about 6.02 dB, and a gain of 0 gives minus infinity.
double BRBooster::dB() const { return 20.0 * std::log10(gain_); }

void BRBooster::setDB(double decibels) { setGain(std::pow(10.0, decibels / 20.0)); }

void BRBooster::setRampType(BRSettings::RampType type) {
    if (auto unit = internalAU()) unit->setRampType(type);
    rampType_ = type;
}
