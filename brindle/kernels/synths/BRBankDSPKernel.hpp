#pragma once
// The oscillator banks' kernels: one voice per note, each a sound source shaped by its own ADSR,
// with a shared pitch bend (the bent frequency held to 0…22050 Hz) and vibrato. A voice's level
// is (velocity / 127)². The members differ only in their source and their own parameters, which
// follow the eight shared ones from address 8.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "brindle/kernels/synths/BRPolyVoiceSources.hpp"
#include "brindle/kernels/synths/BRPolyphonicKernel.hpp"

class BRBankDSPKernel : public BRPolyphonicKernel {
public:
    enum Address : AUParameterAddress {
        attackDurationAddress = 0,
        decayDurationAddress,
        sustainLevelAddress,
        releaseDurationAddress,
        pitchBendAddress,
        vibratoDepthAddress,
        vibratoRateAddress,
        detuningOffsetAddress,
        firstMemberAddress,
    };
    static constexpr std::size_t kStandardCount = 8;
    // The eight shared rows, in address order.
    static std::span<const BRPolyParameter> standardParameters();

    using NoteState = BRPolyVoice;
    using BRPolyphonicKernel::BRPolyphonicKernel;

protected:
    void prepare(std::uint32_t frames, BRPolySegment& segment) override;

    std::array<float, kChunk> vibrato_{};
};

template <class Source>
struct BRBankVoice final : BRBankDSPKernel::NoteState {
    explicit BRBankVoice(BRPolyphonicKernel* kernel) : BRPolyVoice(kernel) {}

    void init() override {
        sp_adsr_init(owner->sp, ampEnvelope);
        source.init(owner->sp, tables, false);
    }
    void start(float, std::uint8_t vel) override {
        const double a = vel / 127.0;
        source.setAmplitude(static_cast<float>(a * a));
    }
    void run(std::uint32_t frames, float* mix, const BRPolySegment& segment) override {
        using K = BRBankDSPKernel;
        const float* v = owner->values();
        const float bent = std::clamp(frequency * std::exp2(v[K::pitchBendAddress] / 12.0f), 0.0f, 22050.0f);
        ampEnvelope->atk = v[K::attackDurationAddress];
        ampEnvelope->dec = v[K::decayDurationAddress];
        ampEnvelope->sus = v[K::sustainLevelAddress];
        ampEnvelope->rel = v[K::releaseDurationAddress];
        source.begin(v);
        sp_data* sp = owner->sp;
        float level = ampLevel;
        const float* vibrato = segment.vibrato;
        for (std::uint32_t i = 0; i < frames; ++i) {
            sp_adsr_compute(sp, ampEnvelope, &gate, &level);
            mix[i] += level * source.next(sp, vibrato ? bent * vibrato[i] : bent);
        }
        ampLevel = level;
    }

    Source source;
};

// A bank member: its parameters (the shared rows first) and a voice of `Source` in every slot.
template <class Source>
class BRBankMemberKernel : public BRBankDSPKernel {
public:
    explicit BRBankMemberKernel(std::span<const BRPolyParameter> parameters)
        : BRBankDSPKernel(parameters, Source::kTables) {
        for (int n = 0; n < kNotes; ++n) setVoice(n, std::make_unique<BRBankVoice<Source>>(this));
    }
    void init(std::int32_t channelCount, double rate) override {
        BRBankDSPKernel::init(channelCount, rate);
        for (int n = 0; n < kNotes; ++n) static_cast<BRBankVoice<Source>&>(voiceAt(n)).source.prepare(sp);
    }
};

class BROscillatorBankDSPKernel : public BRBankMemberKernel<BROscSource> {
public:
    BROscillatorBankDSPKernel();
};

class BRPWMOscillatorBankDSPKernel : public BRBankMemberKernel<BRPulseSource<BRBankDSPKernel::firstMemberAddress>> {
public:
    static constexpr AUParameterAddress pulseWidthAddress = firstMemberAddress;
    BRPWMOscillatorBankDSPKernel();
};

class BRFMOscillatorBankDSPKernel : public BRBankMemberKernel<BRFMSource<BRBankDSPKernel::firstMemberAddress>> {
public:
    static constexpr AUParameterAddress carrierMultiplierAddress = firstMemberAddress;
    static constexpr AUParameterAddress modulatingMultiplierAddress = firstMemberAddress + 1;
    static constexpr AUParameterAddress modulationIndexAddress = firstMemberAddress + 2;
    BRFMOscillatorBankDSPKernel();
};

// Set up from construction: `isSetUp` answers true before render resources exist.
class BRMorphingOscillatorBankDSPKernel : public BRBankMemberKernel<BRMorphSource<BRBankDSPKernel::firstMemberAddress>> {
public:
    static constexpr AUParameterAddress indexAddress = firstMemberAddress;
    BRMorphingOscillatorBankDSPKernel();
};

class BRPhaseDistortionOscillatorBankDSPKernel
    : public BRBankMemberKernel<BRPhaseDistortionSource<BRBankDSPKernel::firstMemberAddress>> {
public:
    static constexpr AUParameterAddress phaseDistortionAddress = firstMemberAddress;
    BRPhaseDistortionOscillatorBankDSPKernel();
};
