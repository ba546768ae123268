/*
 * Each setter keeps the raw argument for its getter and then hands the same argument to the
 * kernel, which does the clamping, so the two can differ: after setRatio(40), ratio() returns 40
 * while the kernel holds 20.
 */
#include "brindle/kernels/guitar/BRDynaRageCompressorAudioUnit.hpp"

void BRDynaRageCompressorAudioUnit::setRageIsOn(bool on) {
    rageIsOn_ = on;
    kernel_.setRageIsOn(on);
}

void BRDynaRageCompressorAudioUnit::setRatio(float value) {
    ratio_ = value;
    kernel_.setRatio(value);
}

void BRDynaRageCompressorAudioUnit::setThreshold(float value) {
    threshold_ = value;
    kernel_.setThreshold(value);
}

void BRDynaRageCompressorAudioUnit::setAttackDuration(float value) {
    attackDuration_ = value;
    kernel_.setAttackDuration(value);
}

void BRDynaRageCompressorAudioUnit::setReleaseDuration(float value) {
    releaseDuration_ = value;
    kernel_.setReleaseDuration(value);
}

void BRDynaRageCompressorAudioUnit::setRage(float value) {
    rage_ = value;
    kernel_.setRage(value);
}
