/*
 * Declares the guitar compressor node: five numeric parameters handled by the base class by index,
 * and one on/off switch handled here. `create` builds the node and sets it up on its input. A
 * numeric change goes through the unit's setter before set-up and through the parameter object
 * afterwards.
 */
#pragma once
// Compressor behind a switchable tube-style saturation ("rage") stage. `rageIsOn` is no parameter:
// every assignment goes to the unit at once, set up or not.
#include "brindle/effects/guitar/BRGuitarProcessorNode.hpp"
#include "brindle/kernels/guitar/BRDynaRageCompressorAudioUnit.hpp"

// The 5 is the number of numeric parameters and has to agree with `kSetters` and the array given
// to the constructor.
class BRDynaRageCompressor
    : public BRGuitarProcessorNode<BRDynaRageCompressor, BRDynaRageCompressorAudioUnit, 5> {
public:
    static constexpr const char* typeName = "DynaRageCompressor";
    static constexpr const char* subtype = "dldr";
    static constexpr const char* initializerName =
        "init(_:ratio:threshold:attackDuration:releaseDuration:rage:rageIsOn:)";
    // Entry i belongs to value i, so this order must match the array in `create` and the indices
    // of the accessors: rage is last in each, at 4.
    static constexpr std::array<UnitSetter, 5> kSetters = {
        &BRDynaRageCompressorAudioUnit::setRatio, &BRDynaRageCompressorAudioUnit::setThreshold,
        &BRDynaRageCompressorAudioUnit::setAttackDuration, &BRDynaRageCompressorAudioUnit::setReleaseDuration,
        &BRDynaRageCompressorAudioUnit::setRage};

    // With the default ratio of 1 the compressor stays open, so the rage stage, on by default, is
    // what shapes the sound.
    static std::shared_ptr<BRDynaRageCompressor> create(const std::shared_ptr<BRNode>& input = nullptr,
                                                        double ratio = 1, double threshold = 0,
                                                        double attackDuration = 0.1, double releaseDuration = 0.1,
                                                        double rage = 0.1, bool rageIsOn = true);

    BRDynaRageCompressor(Key, const std::array<double, 5>& values, bool rageIsOn)
        : BRGuitarProcessorNode(values), rageIsOn_(rageIsOn) {}

    double ratio() const { return value(0); }
    void setRatio(double v) { setValue(0, v); }
    double threshold() const { return value(1); }
    void setThreshold(double v) { setValue(1, v); }
    double attackDuration() const { return value(2); }
    // The node keeps the value as given while the unit may clamp it: before set-up, 0.05 leaves
    // 0.1 in the kernel, yet `attackDuration()` returns 0.05.
    void setAttackDuration(double v) { setValue(2, v); }
    double releaseDuration() const { return value(3); }
    void setReleaseDuration(double v) { setValue(3, v); }
    double rage() const { return value(4); }
    void setRage(double v) { setValue(4, v); }
    bool rageIsOn() const { return rageIsOn_; }
    // There is no comparison with the old flag, so assigning the same value again brings a kernel
    // whose flag was changed directly back in line.
    void setRageIsOn(bool on);

    std::shared_ptr<AUParameter> ratioParameter() const { return parameter(0); }
    std::shared_ptr<AUParameter> thresholdParameter() const { return parameter(1); }
    std::shared_ptr<AUParameter> attackDurationParameter() const { return parameter(2); }
    std::shared_ptr<AUParameter> releaseDurationParameter() const { return parameter(3); }
    std::shared_ptr<AUParameter> rageParameter() const { return parameter(4); }

private:
    bool rageIsOn_;
};
