#pragma once
// The struck physical models over STK: tubular bells, Rhodes piano, clarinet, flute and the
// shakers. Their kernels are made started, so a new node sounds (and reports `isStarted`)
// without `start()`; every trigger sends `start` first, so a trigger also restarts a stopped
// model. The bells, the piano and the shaker send their construction values as ramps.
#include "brindle/generators/BRKernelGenerator.hpp"

// A model struck at a frequency and an amplitude.
template <class Node>
class BRSTKTonalGenerator : public BRKernelGenerator<Node> {
public:
    double frequency() const { return this->value(std::size_t{0}); }
    void setFrequency(double v) { this->setValue(std::size_t{0}, v); }
    std::shared_ptr<AUParameter> frequencyParameter() const { return this->parameter(0); }
    double amplitude() const { return this->value(std::size_t{1}); }
    void setAmplitude(double v) { this->setValue(std::size_t{1}, v); }
    std::shared_ptr<AUParameter> amplitudeParameter() const { return this->parameter(1); }

    static std::shared_ptr<Node> create(double frequency = 110, double amplitude = 0.5) {
        return BRKernelGenerator<Node>::make(nullptr, std::vector<double>{frequency, amplitude});
    }

    // Sets the frequency and the amplitude, then strikes with them.
    void trigger(double frequency, double amplitude) {
        setFrequency(frequency);
        setAmplitude(amplitude);
        if (!this->unit()) return;
        this->unit()->start();
        this->internalAU()->triggerFrequency(static_cast<float>(frequency), static_cast<float>(amplitude));
    }

    BRSTKTonalGenerator(typename BRKernelNode::Key, std::vector<double> values)
        : BRKernelGenerator<Node>(std::move(values)) {}

protected:
    // The bells and the piano ramp to their construction values.
    void rampInitialValues() {
        for (std::size_t i = 0; i < this->values_.size(); ++i)
            this->unit()->setParameterWithAddress(this->info().parameters[i].address,
                                                  static_cast<AUValue>(this->values_[i]));
    }
};

class BRTubularBells : public BRSTKTonalGenerator<BRTubularBells> {
public:
    static constexpr const char* typeName = "TubularBells";
    using BRSTKTonalGenerator::BRSTKTonalGenerator;

private:
    void pushInitialValues() override { rampInitialValues(); }
};

class BRRhodesPiano : public BRSTKTonalGenerator<BRRhodesPiano> {
public:
    static constexpr const char* typeName = "RhodesPiano";
    using BRSTKTonalGenerator::BRSTKTonalGenerator;

private:
    void pushInitialValues() override { rampInitialValues(); }
};

// Blown models: also struck with the kernel's current values.
template <class Node>
class BRSTKBlownGenerator : public BRSTKTonalGenerator<Node> {
public:
    using BRSTKTonalGenerator<Node>::BRSTKTonalGenerator;
    using BRSTKTonalGenerator<Node>::trigger;
    void trigger() {
        if (!this->unit()) return;
        this->unit()->start();
        this->internalAU()->BRGeneratorAudioUnitBase::trigger();
    }
};

class BRClarinet : public BRSTKBlownGenerator<BRClarinet> {
public:
    static constexpr const char* typeName = "Clarinet";
    using BRSTKBlownGenerator::BRSTKBlownGenerator;
};

class BRFlute : public BRSTKBlownGenerator<BRFlute> {
public:
    static constexpr const char* typeName = "Flute";
    using BRSTKBlownGenerator::BRSTKBlownGenerator;
};

// STK's shaker instruments by their numbers.
enum class BRShakerType : std::uint8_t {
    maraca, cabasa, sekere, tambourine, sleighBells, bambooChimes, sandPaper, sodaCan, sticks, crunch, bigRocks,
    littleRocks, nextMug, pennyInMug, nickleInMug, dimeInMug, quarterInMug, francInMug, pesoInMug, guiro, wrench,
    waterDrops, tunedBambooChimes
};
inline std::optional<BRShakerType> BRShakerTypeFromRaw(int raw) {
    if (raw < 0 || raw > static_cast<int>(BRShakerType::tunedBambooChimes)) return std::nullopt;
    return static_cast<BRShakerType>(raw);
}

class BRShaker : public BRKernelGenerator<BRShaker> {
public:
    static constexpr const char* typeName = "Shaker";

    static std::shared_ptr<BRShaker> create(BRShakerType type = BRShakerType::maraca, double amplitude = 0.5) {
        return make(nullptr, type, std::vector<double>{static_cast<double>(type), amplitude});
    }

    BRShakerType type() const { return type_; }
    void setType(BRShakerType type) {
        if (type != type_ && unit()) unit()->setParameterWithAddress(0, static_cast<AUValue>(type));
        type_ = type;
    }
    double amplitude() const { return value(std::size_t{1}); }
    void setAmplitude(double v) { setValue(std::size_t{1}, v); }
    std::shared_ptr<AUParameter> amplitudeParameter() const { return parameter(1); }

    // Strikes the chosen shaker; an amplitude of exactly -1 keeps the current one.
    void trigger(double amplitude) {
        if (amplitude != -1) setAmplitude(amplitude);
        if (!unit()) return;
        unit()->start();
        internalAU()->triggerType(static_cast<std::uint8_t>(type()), static_cast<float>(this->amplitude()));
    }

    BRShaker(Key, BRShakerType type, std::vector<double> values) : BRKernelEffect(std::move(values)), type_(type) {}

private:
    void pushInitialValues() override {
        unit()->setParameterWithAddress(0, static_cast<AUValue>(type_));
        unit()->setParameterWithAddress(1, static_cast<AUValue>(values_[1]));
    }

    BRShakerType type_;
};

using BRTubularBellsAudioUnit = BRKernelGeneratorUnit<BRTubularBells>;
using BRRhodesPianoAudioUnit = BRKernelGeneratorUnit<BRRhodesPiano>;
using BRClarinetAudioUnit = BRKernelGeneratorUnit<BRClarinet>;
using BRFluteAudioUnit = BRKernelGeneratorUnit<BRFlute>;
using BRShakerAudioUnit = BRKernelGeneratorUnit<BRShaker>;
