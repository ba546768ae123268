#pragma once
// The DynaRage unit: a rage stage and a compressor per channel (see its kernel). The property
// setters clamp to the tree's ranges and reach the kernel at once; the getters return the value
// last given. `rageIsOn` is no tree parameter and is never ramped.
#include "brindle/kernels/guitar/BRDynaRageCompressorDSPKernel.hpp"
#include "brindle/kernels/guitar/BRGuitarAudioUnit.hpp"

class BRDynaRageCompressorAudioUnit : public BRGuitarAudioUnit<BRDynaRageCompressorDSPKernel> {
public:
    using BRGuitarAudioUnit::BRGuitarAudioUnit;

    bool rageIsOn() const { return rageIsOn_; }
    float ratio() const { return ratio_; }
    float threshold() const { return threshold_; }
    float attackDuration() const { return attackDuration_; }
    float releaseDuration() const { return releaseDuration_; }
    float rage() const { return rage_; }

    void setRageIsOn(bool on);
    void setRatio(float value);
    void setThreshold(float value);
    void setAttackDuration(float value);
    void setReleaseDuration(float value);
    void setRage(float value);

private:
    bool rageIsOn_ = true;
    float ratio_ = 1, threshold_ = 0, attackDuration_ = 0.1f, releaseDuration_ = 0.1f, rage_ = 0.1f;
};
