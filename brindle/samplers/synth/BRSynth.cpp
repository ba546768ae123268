#include "brindle/samplers/synth/BRSynth.hpp"

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/synth/BRSynthDSP.hpp"

namespace {
const char* const handleIdentifiers[6] = {"masterVolume",  "pitchBend",      "vibratoDepth",
                                          "filterCutoff",  "filterStrength", "filterResonance"};
}

const AudioComponentDescription& BRSynth::ComponentDescription() {
    static const AudioComponentDescription desc = BRComponentDescription::instrument("BRsy");
    return desc;
}

BRSynth::BRSynth(double masterVolume, double pitchBend, double vibratoDepth, double filterCutoff, double filterStrength,
                 double filterResonance, double attackDuration, double decayDuration, double sustainLevel,
                 double releaseDuration, bool, double filterAttackDuration, double filterDecayDuration,
                 double filterSustainLevel, double filterReleaseDuration)
    : values_{masterVolume,   pitchBend,     vibratoDepth,         filterCutoff,        filterStrength,
              filterResonance, attackDuration, decayDuration,       sustainLevel,        releaseDuration,
              filterAttackDuration, filterDecayDuration, filterSustainLevel, filterReleaseDuration},
      rampDuration_(BRSettings::rampDuration()) {
    BRComponent<BRSynth>::registerComponent();
    BRInstantiate(ComponentDescription(), [this](std::shared_ptr<AVAudioUnit> unit, std::optional<NSError>) {
        if (!unit) return;
        setAvAudioUnit(unit);
        setAvAudioNode(unit);
        internalAU_ = std::dynamic_pointer_cast<BRSynthAudioUnit>(unit->auAudioUnit());
    });
    auto tree = internalAU_ ? internalAU_->parameterTree() : nullptr;
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return;
    }
    for (std::size_t a = 0; a < handles_.size(); ++a)
        handles_[a] = AUParameterTreeExt::parameterForKey(*tree, handleIdentifiers[a]);
    for (AUParameterAddress a = 0; a < values_.size() && internalAU_; ++a)
        internalAU_->setParameterImmediatelyWithAddress(a, static_cast<AUValue>(values_[a]));
}

void BRSynth::setProperty(AUParameterAddress address, double value) {
    if (value != values_[address] && internalAU_) {
        if (address < handles_.size()) {
            if (handles_[address]) handles_[address]->setValue(static_cast<AUValue>(value));
        } else {
            internalAU_->setParameterWithAddress(address, static_cast<AUValue>(value));
        }
    }
    values_[address] = value;
}

void BRSynth::setRampDuration(double seconds) {
    if (internalAU_)
        internalAU_->setParameterWithAddress(static_cast<AUParameterAddress>(BRSynthParameter::rampDuration),
                                             static_cast<AUValue>(seconds));
    rampDuration_ = seconds;
}

void BRSynth::play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t) {
    if (kernel()) doBRSynthPlayNote(kernel(), noteNumber, velocity, static_cast<float>(frequency));
}
void BRSynth::stop(std::uint8_t noteNumber) {
    if (kernel()) doBRSynthStopNote(kernel(), noteNumber, false);
}
void BRSynth::silence(std::uint8_t noteNumber) {
    if (kernel()) doBRSynthStopNote(kernel(), noteNumber, true);
}
void BRSynth::sustainPedal(bool pedalDown) {
    if (kernel()) doBRSynthSustainPedal(kernel(), pedalDown);
}
