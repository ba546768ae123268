#pragma once
// The framework's polyphonic sample-player node over the sampler unit. Its 39 sound properties
// mirror the kernel's parameter addresses 0…38 (0…9 through the unit's tree, so hosts see them;
// 10…38 straight to the unit), `rampDuration` is address 39. Loading, key maps, notes, the pedal
// and muting call the kernel's C interface with the unit's kernel pointer.
//
// Loading a sample set follows one pattern: stopAllVoices, unloadAllSamples, one load per
// sample, buildKeyMap, restartVoices. The kernel swaps a finished set in on the render thread,
// so this is safe while the engine renders.
//
// Nodes are made with `BRPolyphonicNode::make<BRSampler>(...)`.
#include <array>
#include <memory>
#include <string>

#include "brindle/audiofile/BRAudioFile.hpp"
#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/samplers/core/BRSampleDescriptor.hpp"
#include "brindle/samplers/sampler/BRSamplerAudioUnit.hpp"
#include "platform/foundation/URL.hpp"

class BRSampler : public BRPolyphonicNode {
public:
    using BRAudioUnitType = BRSamplerAudioUnit;
    static constexpr const char* typeName = "BRSampler";
    static const AudioComponentDescription& ComponentDescription();

    // The defaults are the values the instrument makes its layers with.
    explicit BRSampler(double masterVolume = 1.0, double pitchBend = 0, double vibratoDepth = 0,
                       double vibratoFrequency = 5.0, double voiceVibratoDepth = 0, double voiceVibratoFrequency = 5.0,
                       double filterCutoff = 4.0, double filterStrength = 20.0, double filterResonance = 0,
                       double attackDuration = 0, double holdDuration = 0, double decayDuration = 0,
                       double sustainLevel = 1.0, double releaseHoldDuration = 0, double releaseDuration = 0,
                       bool restartVoiceLFO = false, bool filterEnable = false, double filterAttackDuration = 0,
                       double filterDecayDuration = 0, double filterSustainLevel = 1.0,
                       double filterReleaseDuration = 0, double pitchAttackDuration = 0,
                       double pitchDecayDuration = 0, double pitchSustainLevel = 0, double pitchReleaseDuration = 0,
                       double pitchADSRSemitones = 0, double glideRate = 0, bool loopThruRelease = true,
                       bool isMonophonic = false, bool isLegato = false, bool isOSC = false, double oscWidth = 0,
                       bool isVintageFilterADSR = false, bool isJunoFilter = false, bool isGlideOn = true,
                       double userCutoff = 0, double keyATuning = 440, double keyTracking = 1.0,
                       double filterEnvelopeVelocityScaling = 0);

    virtual std::shared_ptr<BRSamplerAudioUnit> internalAU() const { return internalAU_; }
    virtual void setInternalAU(std::shared_ptr<BRSamplerAudioUnit> unit) { internalAU_ = std::move(unit); }

#define BR_NUMBER(name, Name, address)                          \
    virtual double name() const { return values_[address]; } \
    virtual void set##Name(double value) { setProperty(address, value); }
#define BR_SWITCH(name, Name, address)                               \
    virtual bool name() const { return values_[address] != 0.0; } \
    virtual void set##Name(bool value) { setProperty(address, value ? 1.0 : 0.0); }
    BR_NUMBER(masterVolume, MasterVolume, 0)
    BR_NUMBER(pitchBend, PitchBend, 1)
    BR_NUMBER(vibratoDepth, VibratoDepth, 2)
    BR_NUMBER(vibratoFrequency, VibratoFrequency, 3)
    BR_NUMBER(voiceVibratoDepth, VoiceVibratoDepth, 4)
    BR_NUMBER(voiceVibratoFrequency, VoiceVibratoFrequency, 5)
    BR_NUMBER(filterCutoff, FilterCutoff, 6)
    BR_NUMBER(filterStrength, FilterStrength, 7)
    BR_NUMBER(filterResonance, FilterResonance, 8)
    BR_NUMBER(glideRate, GlideRate, 9)
    BR_NUMBER(attackDuration, AttackDuration, 10)
    BR_NUMBER(holdDuration, HoldDuration, 11)
    BR_NUMBER(decayDuration, DecayDuration, 12)
    BR_NUMBER(sustainLevel, SustainLevel, 13)
    BR_NUMBER(releaseHoldDuration, ReleaseHoldDuration, 14)
    BR_NUMBER(releaseDuration, ReleaseDuration, 15)
    BR_NUMBER(filterAttackDuration, FilterAttackDuration, 16)
    BR_NUMBER(filterDecayDuration, FilterDecayDuration, 17)
    BR_NUMBER(filterSustainLevel, FilterSustainLevel, 18)
    BR_NUMBER(filterReleaseDuration, FilterReleaseDuration, 19)
    BR_SWITCH(filterEnable, FilterEnable, 20)
    BR_SWITCH(restartVoiceLFO, RestartVoiceLFO, 21)
    BR_NUMBER(pitchAttackDuration, PitchAttackDuration, 22)
    BR_NUMBER(pitchDecayDuration, PitchDecayDuration, 23)
    BR_NUMBER(pitchSustainLevel, PitchSustainLevel, 24)
    BR_NUMBER(pitchReleaseDuration, PitchReleaseDuration, 25)
    BR_NUMBER(pitchADSRSemitones, PitchADSRSemitones, 26)
    BR_SWITCH(loopThruRelease, LoopThruRelease, 27)
    BR_SWITCH(isMonophonic, IsMonophonic, 28)
    BR_SWITCH(isLegato, IsLegato, 29)
    BR_SWITCH(isOSC, IsOSC, 30)
    BR_NUMBER(oscWidth, OscWidth, 31)
    BR_SWITCH(isVintageFilterADSR, IsVintageFilterADSR, 32)
    BR_SWITCH(isJunoFilter, IsJunoFilter, 33)
    BR_SWITCH(isGlideOn, IsGlideOn, 34)
    BR_NUMBER(userCutoff, UserCutoff, 35)
    BR_NUMBER(keyATuning, KeyATuning, 36)
    BR_NUMBER(keyTrackingFraction, KeyTrackingFraction, 37)
    BR_NUMBER(filterEnvelopeVelocityScaling, FilterEnvelopeVelocityScaling, 38)
#undef BR_NUMBER
#undef BR_SWITCH

    virtual double rampDuration() const { return rampDuration_; }
    // Sent on every write, changed or not.
    virtual void setRampDuration(double seconds);

    // The handles of the tree parameters of addresses 0…9 (null when missing).
    std::shared_ptr<AUParameter> parameterHandle(AUParameterAddress address) const;

    // False when the file's samples cannot be had as floats or it is longer than 2^31 − 1 frames.
    virtual bool loadBRAudioFile(const BRSampleDescriptor& sampleDescriptor, BRAudioFile& file);
    virtual void stopAllVoices();
    virtual void restartVoices();
    virtual void loadRawSampleData(BRSampleDataDescriptor sampleDataDescriptor);
    virtual void loadCompressedSampleFile(BRSampleFileDescriptor sampleFileDescriptor);
    virtual void unloadAllSamples();
    virtual void setNoteFrequency(std::uint8_t noteNumber, double frequency);
    virtual void buildSimpleKeyMap();
    virtual void buildKeyMap();
    virtual void setLoop(bool thruRelease);
    virtual void silence(std::uint8_t noteNumber);
    virtual void sustainPedal(bool pedalDown);

    using BRPolyphonicNode::play;
    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) override;
    void stop(std::uint8_t noteNumber) override;

    // An SFZ instrument (see BRSamplerSFZ.hpp). The new set replaces the loaded one only when the
    // whole file and every sample it names could be read; otherwise the reason is logged as
    // "Could not load SFZ: …", false is returned and the loaded instrument keeps playing.
    bool loadSFZ(const URL& url);
    bool loadSFZ(const std::string& path, const std::string& fileName);

private:
    void setProperty(AUParameterAddress address, double value);
    void* kernel() const { return internalAU_ ? internalAU_->dsp() : nullptr; }

    std::shared_ptr<BRSamplerAudioUnit> internalAU_;
    std::array<std::shared_ptr<AUParameter>, 10> handles_;
    std::array<double, 39> values_{};
    double rampDuration_ = 0;
};
