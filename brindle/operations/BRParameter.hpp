#pragma once
// The operands of the operation language. `BRParameter`: anything that can stand as an input,
// rendered through its `description`; `BRComputedParameter`: a computed signal (`BROperation`,
// `BRStereoOperation`), which carries the effect and filter builders. `BROperand` is the one value
// type inputs are passed as: made implicitly from int, float, double and any operand, so a number
// stands wherever an operand does («440.0» for the double 440, «120» for the integer 120).
#include <memory>
#include <string>
#include <type_traits>

class BROperation;
class BRStereoOperation;

class BRParameter {
public:
    virtual ~BRParameter() = default;
    virtual std::string description() const = 0;
    // Defaults: an operation holding the description and a blank; a stereo one holding it twice.
    virtual std::shared_ptr<BROperation> toMono() const;
    virtual std::shared_ptr<BRStereoOperation> toStereo() const;
};

class BROperand {
public:
    BROperand(int value);
    BROperand(float value);
    BROperand(double value);
    template <class T>
        requires std::is_base_of_v<BRParameter, T>
    BROperand(std::shared_ptr<T> operand) : value_(std::move(operand)) {}

    const std::shared_ptr<BRParameter>& value() const { return value_; }
    std::string description() const { return value_->description(); }
    std::shared_ptr<BROperation> toMono() const { return value_->toMono(); }
    std::shared_ptr<BRStereoOperation> toStereo() const { return value_->toStereo(); }

private:
    std::shared_ptr<BRParameter> value_;
};

// Every builder here makes one new operation: the signal (`toMono()`, or `toStereo()` for the
// three stereo builders) first, then the other inputs in the kit's argument order.
class BRComputedParameter : public BRParameter {
public:
    std::shared_ptr<BROperation> lowPassFilter(const BROperand& halfPowerPoint) const;
    std::shared_ptr<BROperation> highPassFilter(const BROperand& halfPowerPoint) const;
    std::shared_ptr<BROperation> lowPassButterworthFilter(const BROperand& cutoffFrequency) const;
    std::shared_ptr<BRComputedParameter> highPassButterworthFilter(const BROperand& cutoffFrequency) const;
    std::shared_ptr<BROperation> resonantFilter(const BROperand& frequency, const BROperand& bandwidth) const;
    std::shared_ptr<BROperation> modalResonanceFilter(const BROperand& frequency, const BROperand& qualityFactor) const;
    std::shared_ptr<BROperation> moogLadderFilter(const BROperand& cutoffFrequency, const BROperand& resonance) const;
    std::shared_ptr<BROperation> korgLowPassFilter(const BROperand& cutoffFrequency, const BROperand& resonance,
                                                   const BROperand& saturation) const;
    std::shared_ptr<BROperation> threePoleLowPassFilter(const BROperand& distortion, const BROperand& cutoffFrequency,
                                                        const BROperand& resonance) const;
    std::shared_ptr<BROperation> stringResonator(const BROperand& frequency, const BROperand& feedback) const;
    std::shared_ptr<BROperation> dcBlock() const;
    // The argument does not enter the program.
    std::shared_ptr<BROperation> trackedAmplitude(const BROperand& initialValue) const;
    std::shared_ptr<BROperation> clip(const BROperand& limit) const;
    std::shared_ptr<BROperation> distort(const BROperand& pregain, const BROperand& postgain,
                                         const BROperand& positiveShapeParameter,
                                         const BROperand& negativeShapeParameter) const;
    std::shared_ptr<BROperation> bitCrush(const BROperand& bitDepth, const BROperand& sampleRate) const;
    std::shared_ptr<BROperation> autoWah(const BROperand& wah, const BROperand& amplitude) const;
    std::shared_ptr<BROperation> pitchShift(const BROperand& semitones) const;
    std::shared_ptr<BROperation> delay(double time, const BROperand& feedback) const;
    std::shared_ptr<BROperation> variableDelay(const BROperand& time, const BROperand& feedback,
                                               double maximumDelayTime) const;
    std::shared_ptr<BROperation> smoothDelay(const BROperand& time, const BROperand& feedback, int samples,
                                             double maximumDelayTime) const;
    std::shared_ptr<BROperation> reverberateWithChowning() const;
    std::shared_ptr<BROperation> reverberateWithCombFilter(const BROperand& reverbDuration,
                                                           const BROperand& loopDuration) const;
    std::shared_ptr<BROperation> reverberateWithFlatFrequencyResponse(const BROperand& reverbDuration,
                                                                      double loopDuration) const;
    std::shared_ptr<BRStereoOperation> pan(const BROperand& position) const;
    std::shared_ptr<BRStereoOperation> stereoPan(const BROperand& position) const;
    std::shared_ptr<BRStereoOperation> reverberateWithCostello(const BROperand& feedback,
                                                               const BROperand& cutoffFrequency) const;
};
