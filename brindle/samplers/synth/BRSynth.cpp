/*
 * Builds the synth node and carries its settings and notes to the audio unit. The constructor
 * gathers fourteen settings in values_, indexed by parameter address, and sets up the unit with
 * them. Later writes go through setProperty, while notes skip the parameters and reach the
 * kernel's C functions directly.
 */
#include "brindle/samplers/synth/BRSynth.hpp"

#include "brindle/internals/BRSettings.hpp"
#include "brindle/samplers/BRVoiceNodeSetUp.hpp"
#include "brindle/samplers/synth/BRSynthDSP.hpp"

namespace {
// In address order, 0 to 5, matching the slots of handles_.
const char* const handleIdentifiers[6] = {"masterVolume",  "pitchBend",      "vibratoDepth",
                                          "filterCutoff",  "filterStrength", "filterResonance"};
// Address 14, the ramp duration, is absent; setRampDuration sends it separately.
constexpr AUParameterAddress sendOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}  // namespace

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
    internalAU_ = BRSetUpVoiceNode(*this, handleIdentifiers, handles_, sendOrder, values_);
}

void BRSynth::setProperty(AUParameterAddress address, double value) {
    // The old value is passed along with the new one, so values_ must be updated after this call.
    BRSendVoiceNodeProperty(internalAU_.get(), handles_, address, values_[address], value);
    values_[address] = value;
}

void BRSynth::setRampDuration(double seconds) {
    // Without a unit the duration is still stored below.
    if (internalAU_)
        internalAU_->setParameterWithAddress(static_cast<AUParameterAddress>(BRSynthParameter::rampDuration),
                                             static_cast<AUValue>(seconds));
    rampDuration_ = seconds;
}

void BRSynth::play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t) {
    // kernel() is null when there is no unit, and the note is then dropped. The channel is
    // ignored.
    if (kernel()) doBRSynthPlayNote(kernel(), noteNumber, velocity, static_cast<float>(frequency));
}
void BRSynth::stop(std::uint8_t noteNumber) {
    // The flag is the immediate one: false here, true in silence().
    if (kernel()) doBRSynthStopNote(kernel(), noteNumber, false);
}
void BRSynth::silence(std::uint8_t noteNumber) {
    if (kernel()) doBRSynthStopNote(kernel(), noteNumber, true);
}
void BRSynth::sustainPedal(bool pedalDown) {
    if (kernel()) doBRSynthSustainPedal(kernel(), pedalDown);
}
