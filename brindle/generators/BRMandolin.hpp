#pragma once
// Mandolin: four STK mandolin courses (0…3) sharing `detune` and `bodySize`, tuned by `fret` and
// played by `pluck` and `strum`. It renders silence until the first pluck. Changed values go
// through the unit's setters (at once) until the unit is set up, and through its tree (ramped)
// afterwards. Courses outside 0…3 are refused with a log line.
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/stk/BRMandolinAudioUnit.hpp"

class BRMandolin : public BRNode {
public:
    using BRAudioUnitType = BRMandolinAudioUnit;
    static constexpr const char* typeName = "BRMandolin";
    static const AudioComponentDescription& ComponentDescription();

    static std::shared_ptr<BRMandolin> create(double detune, double bodySize);

    std::shared_ptr<BRMandolinAudioUnit> internalAU() const { return unit_; }
    std::shared_ptr<AUParameter> detuneParameter() const { return detuneParameter_; }
    std::shared_ptr<AUParameter> bodySizeParameter() const { return bodySizeParameter_; }

    double detune() const { return detune_; }
    void setDetune(double v);
    double bodySize() const { return bodySize_; }
    void setBodySize(double v);
    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);

    // Tunes a course to a MIDI note in equal temperament at 440 Hz.
    void fret(std::uint8_t noteNumber, int course);
    // Tunes courses 0 to 3.
    void prepareChord(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
    // Plucks a course at a position along the string (0…1) with a MIDI velocity.
    void pluck(int course, double position, std::uint8_t velocity);
    // Plucks the four courses in order.
    void strum(double position, std::uint8_t velocity);

    void presetLargeResonantMandolin() { setPreset(0.503, 2.865); }
    void presetOctaveUpMandolin() { setPreset(1.996, 1.0); }
    void presetElectricGuitarMandolin() { setPreset(0.996, 1.954); }
    void presetSmallBodiedDistortedMandolin() { setPreset(1.508, 0.375); }
    void presetAcidMandolin() { setPreset(1.876, 2.948); }
    // Logs the current values as the source of a preset operation, in four lines.
    void printCurrentValuesAsPreset() const;

    struct Key {
        explicit Key() = default;
    };
    BRMandolin(Key, double detune, double bodySize);

private:
    void setPreset(double detune, double bodySize) {
        setDetune(detune);
        setBodySize(bodySize);
    }
    bool validCourse(int course) const;
    void setValue(double& stored, double v, const std::shared_ptr<AUParameter>& handle,
                  void (BRMandolinAudioUnit::*direct)(float));

    std::shared_ptr<BRMandolinAudioUnit> unit_;
    std::shared_ptr<AUParameter> detuneParameter_, bodySizeParameter_;
    double rampDuration_;
    double detune_, bodySize_;
};
