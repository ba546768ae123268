/*
 * Wraps four physical models as generator nodes whose values are passed by slot number. The
 * plucked string, metal bar and drip share a base whose trigger() starts the unit and then excites
 * it; the string adds a trigger that also sets pitch and level. The vocal tract derives directly
 * from the generator base and has no trigger here. In each create() the order of the list has to
 * match the slots declared above it.
 */
#pragma once
// Physical models of the signal kit: a plucked string, a struck metal bar with a scanned output,
// a water drip and a vocal tract. The first three sound as a decaying response to each trigger,
// the vocal tract continuously while started. Every trigger sends `start` first. None has an
// argument-less initialiser.
#include "brindle/generators/BRKernelGenerator.hpp"

// `trigger()` of the struck models.
template <class Node>
class BRStruckModel : public BRKernelGenerator<Node> {
public:
    // Starts the unit before the excitation, so a stopped model can be struck without a separate
    // start().
    void trigger() {
        // With no unit the strike is dropped; it is not remembered for when a unit arrives.
        if (!this->unit()) return;
        this->unit()->start();
        // The qualified name calls the base unit's trigger() directly, without virtual dispatch to
        // an override in a more derived unit.
        this->internalAU()->BRGeneratorAudioUnitBase::trigger();
    }

protected:
    // Protected, so only a concrete model can build this base.
    explicit BRStruckModel(std::vector<double> values) : BRKernelGenerator<Node>(std::move(values)) {}
};

// Its two-argument trigger would hide the inherited one without arguments; the using-declaration
// below keeps both callable.
class BRPluckedString : public BRStruckModel<BRPluckedString> {
public:
    static constexpr const char* typeName = "PluckedString";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 1)
    // The lowest frequency the string is built for; lower ones are doubled until above it.
    static double defaultLowestFrequency() { return 110; }

    static std::shared_ptr<BRPluckedString> create(double frequency, double amplitude) {
        // Only frequency and amplitude go in; the lowest frequency is a fixed 110 with no slot.
        return make(nullptr, std::vector<double>{frequency, amplitude});
    }
    using BRStruckModel::trigger;
    // Sets both values, then plucks at them at once.
    void trigger(double frequency, double amplitude) {
        // Both setters run before the unit check, so without a unit only the pluck is skipped.
        // Later plain triggers on this node then start from the values set here.
        setFrequency(frequency);
        setAmplitude(amplitude);
        if (!unit()) return;
        unit()->start();
        // The kernel call takes floats, so the doubles are narrowed here.
        internalAU()->triggerFrequency(static_cast<float>(frequency), static_cast<float>(amplitude));
    }

    BRPluckedString(Key, std::vector<double> values) : BRStruckModel(std::move(values)) {}
};

// A bar with seven slots, 0 to 6, although create() takes nine arguments.
class BRMetalBar : public BRStruckModel<BRMetalBar> {
public:
    static constexpr const char* typeName = "MetalBar";

    BR_KERNEL_NODE_PARAMETER(leftBoundaryCondition, LeftBoundaryCondition, 0)
    BR_KERNEL_NODE_PARAMETER(rightBoundaryCondition, RightBoundaryCondition, 1)
    BR_KERNEL_NODE_PARAMETER(decayDuration, DecayDuration, 2)
    BR_KERNEL_NODE_PARAMETER(scanSpeed, ScanSpeed, 3)
    BR_KERNEL_NODE_PARAMETER(position, Position, 4)
    BR_KERNEL_NODE_PARAMETER(strikeVelocity, StrikeVelocity, 5)
    BR_KERNEL_NODE_PARAMETER(strikeWidth, StrikeWidth, 6)
    // Accepted by `create` and used nowhere.
    static double defaultStiffness() { return 3; }
    static double defaultHighFrequencyDamping() { return 0.001; }
    // There is no slot behind this accessor or the next, so both return null and a caller has to
    // check before using the result.
    std::shared_ptr<AUParameter> stiffnessParameter() const { return nullptr; }
    std::shared_ptr<AUParameter> highFrequencyDampingParameter() const { return nullptr; }

    static std::shared_ptr<BRMetalBar> create(double leftBoundaryCondition, double rightBoundaryCondition,
                                              double decayDuration, double scanSpeed, double position,
                                              double strikeVelocity, double strikeWidth, double /*stiffness*/,
                                              double /*highFrequencyDamping*/) {
        // The list ends with strikeWidth at slot 6. The two unnamed arguments are left out, so
        // whatever is passed for them changes nothing.
        return make(nullptr, std::vector<double>{leftBoundaryCondition, rightBoundaryCondition, decayDuration,
                                                 scanSpeed, position, strikeVelocity, strikeWidth});
    }

    BRMetalBar(Key, std::vector<double> values) : BRStruckModel(std::move(values)) {}
};

// Adds seven slots to the struck base and relies on the inherited trigger() to make a sound.
class BRDrip : public BRStruckModel<BRDrip> {
public:
    static constexpr const char* typeName = "Drip";

    BR_KERNEL_NODE_PARAMETER(intensity, Intensity, 0)
    BR_KERNEL_NODE_PARAMETER(dampingFactor, DampingFactor, 1)
    BR_KERNEL_NODE_PARAMETER(energyReturn, EnergyReturn, 2)
    BR_KERNEL_NODE_PARAMETER(mainResonantFrequency, MainResonantFrequency, 3)
    BR_KERNEL_NODE_PARAMETER(firstResonantFrequency, FirstResonantFrequency, 4)
    BR_KERNEL_NODE_PARAMETER(secondResonantFrequency, SecondResonantFrequency, 5)
    BR_KERNEL_NODE_PARAMETER(amplitude, Amplitude, 6)

    static std::shared_ptr<BRDrip> create(double intensity, double dampingFactor, double energyReturn,
                                          double mainResonantFrequency, double firstResonantFrequency,
                                          double secondResonantFrequency, double amplitude) {
        // The three resonances sit at 3, 4 and 5, main first, and amplitude comes last at 6,
        // unlike the string, where it is 1.
        return make(nullptr, std::vector<double>{intensity, dampingFactor, energyReturn, mainResonantFrequency,
                                                 firstResonantFrequency, secondResonantFrequency, amplitude});
    }

    BRDrip(Key, std::vector<double> values) : BRStruckModel(std::move(values)) {}
};

// Derives from the generator base rather than the struck one, because it is played by starting and
// stopping instead of by single strikes.
class BRVocalTract : public BRKernelGenerator<BRVocalTract> {
public:
    static constexpr const char* typeName = "VocalTract";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(tonguePosition, TonguePosition, 1)
    BR_KERNEL_NODE_PARAMETER(tongueDiameter, TongueDiameter, 2)
    BR_KERNEL_NODE_PARAMETER(tenseness, Tenseness, 3)
    BR_KERNEL_NODE_PARAMETER(nasality, Nasality, 4)

    static std::shared_ptr<BRVocalTract> create(double frequency, double tonguePosition, double tongueDiameter,
                                                double tenseness, double nasality) {
        // Slot order again: frequency 0, tongue position 1 and diameter 2, tenseness 3, nasality
        // 4.
        return make(nullptr, std::vector<double>{frequency, tonguePosition, tongueDiameter, tenseness, nasality});
    }

    BRVocalTract(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRPluckedStringAudioUnit = BRKernelGeneratorUnit<BRPluckedString>;
using BRMetalBarAudioUnit = BRKernelGeneratorUnit<BRMetalBar>;
using BRDripAudioUnit = BRKernelGeneratorUnit<BRDrip>;
using BRVocalTractAudioUnit = BRKernelGeneratorUnit<BRVocalTract>;
