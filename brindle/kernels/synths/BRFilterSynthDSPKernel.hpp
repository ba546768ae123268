#pragma once
// The filter synths' kernels: one voice per note, each a sound source through a Moog-ladder
// low-pass, with an amplitude and a filter envelope (and in two members a pitch envelope), a
// shared pitch bend and vibrato, and a filter LFO. Members differ in their source, in whether they
// track the key, scale the filter envelope by velocity and bend by the pitch envelope, and in
// their own parameter at address 18 (18 to 20 for FM, whose tree leaves out the two pitch-envelope
// parameters it has no use for). `isMonophonic` and `isLegato` are stored and ramped only.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "brindle/kernels/synths/BRPolyVoiceSources.hpp"
#include "brindle/kernels/synths/BRPolyphonicKernel.hpp"
#include "platform/soundpipe/sp_moogladder.hpp"

class BRFilterSynthDSPKernel : public BRPolyphonicKernel {
public:
    enum Address : AUParameterAddress {
        attackDurationAddress = 0,
        decayDurationAddress,
        sustainLevelAddress,
        releaseDurationAddress,
        pitchBendAddress,
        vibratoDepthAddress,
        vibratoRateAddress,
        filterCutoffFrequencyAddress,
        filterResonanceAddress,
        filterAttackDurationAddress,
        filterDecayDurationAddress,
        filterSustainLevelAddress,
        filterReleaseDurationAddress,
        filterEnvelopeStrengthAddress,
        filterKeyTrackingAddress,
        filterVelocityAddress,
        filterLFODepthAddress,
        filterLFORateAddress,
        memberAddress,
        pitchADSRSemitonesAddress,
        pitchAttackDurationAddress,
        pitchDecayDurationAddress,
        pitchSustainLevelAddress,
        pitchReleaseDurationAddress,
        isMonophonicAddress,
        isLegatoAddress,
    };
    static constexpr std::size_t kStandardCount = 25;
    static std::span<const BRPolyParameter> standardParameters();

    struct NoteState : BRPolyVoice {
        explicit NoteState(BRPolyphonicKernel* kernel);
        ~NoteState() override;
        void clear() override;

        float filterLevel = 0;
        float amplitude = 0;  // the source's level for the note's velocity
        sp_moogladder* lowPass = nullptr;
        sp_adsr* filterEnvelope = nullptr;
        sp_adsr* pitchEnvelope = nullptr;
    };

    // The vibrato runs at `vibratoMultiplier` × `vibratoRate`.
    BRFilterSynthDSPKernel(std::span<const BRPolyParameter> parameters, int tableCount, float vibratoMultiplier)
        : BRPolyphonicKernel(parameters, tableCount), vibratoMultiplier_(vibratoMultiplier) {}

protected:
    void prepare(std::uint32_t frames, BRPolySegment& segment) override;

private:
    float vibratoMultiplier_;
    std::array<float, kChunk> vibrato_{};
    std::array<float, kChunk> lfoCutoff_{};
};

// What sets a member's voice apart.
struct BRFilterSynthVoiceTraits {
    bool keyTracking = false;
    bool filterVelocity = false;
    bool pitchEnvelope = false;
    bool linearVelocity = false;  // velocity / 127 instead of its square
};

template <class Source, BRFilterSynthVoiceTraits Traits>
struct BRFilterSynthVoice final : BRFilterSynthDSPKernel::NoteState {
    using K = BRFilterSynthDSPKernel;
    static constexpr float kTop = 22050.0f;
    static constexpr float kKeyTrackingBase = 130.81f;

    explicit BRFilterSynthVoice(BRPolyphonicKernel* kernel) : NoteState(kernel) {}

    void init() override {
        sp_data* sp = owner->sp;
        sp_adsr_init(sp, ampEnvelope);
        source.init(sp, tables, true);
        sp_adsr_init(sp, filterEnvelope);
        sp_moogladder_init(sp, lowPass);
        lowPass->freq = kTop;
        lowPass->res = 0.0f;
        if constexpr (Traits.pitchEnvelope) sp_adsr_init(sp, pitchEnvelope);
    }
    void start(float, std::uint8_t vel) override {
        const double a = vel / 127.0;
        amplitude = static_cast<float>(Traits.linearVelocity ? a : a * a);
        source.setAmplitude(amplitude);
    }
    void run(std::uint32_t frames, float* mix, const BRPolySegment& segment) override {
        const float* v = owner->values();
        const float cutoff = v[K::filterCutoffFrequencyAddress];
        const float bent = std::clamp(frequency * std::exp2(v[K::pitchBendAddress] / 12.0f), 0.0f, kTop);
        setEnvelope(ampEnvelope, v + K::attackDurationAddress);
        setEnvelope(filterEnvelope, v + K::filterAttackDurationAddress);
        source.begin(v);
        lowPass->res = v[K::filterResonanceAddress];

        float velScale = 1.0f;
        if constexpr (Traits.filterVelocity)
            velScale = v[K::filterVelocityAddress] * amplitude + (1.0f - v[K::filterVelocityAddress]);
        float keyTrack = 0.0f;
        if constexpr (Traits.keyTracking) {
            if (bent > kKeyTrackingBase) {
                const float r = bent / kKeyTrackingBase;
                const float e = std::max(1.0f / (12.0f - log2f(r)), 1.0f / 24.0f);
                keyTrack = ((kTop - cutoff) / 3.33f) * ((powf(r, e) - 1.0f) * v[K::filterKeyTrackingAddress]);
            }
        }
        float semitones = 0.0f;
        if constexpr (Traits.pitchEnvelope) {
            semitones = v[K::pitchADSRSemitonesAddress];
            setEnvelope(pitchEnvelope, v + K::pitchAttackDurationAddress);
        }
        const float strength = v[K::filterEnvelopeStrengthAddress];

        sp_data* sp = owner->sp;
        float level = ampLevel, filter = 0.0f;
        for (std::uint32_t i = 0; i < frames; ++i) {
            sp_adsr_compute(sp, ampEnvelope, &gate, &level);
            float f = segment.vibrato ? bent * segment.vibrato[i] : bent;
            if (Traits.pitchEnvelope && semitones != 0.0f) {
                float p = 0.0f;
                sp_adsr_compute(sp, pitchEnvelope, &gate, &p);
                f *= std::exp2(semitones * p / 12.0f);
            }
            const float s = source.next(sp, f);
            const float cLFO = segment.lfoCutoff ? segment.lfoCutoff[i] : segment.cutoff;
            sp_adsr_compute(sp, filterEnvelope, &gate, &filter);
            filter *= strength;
            lowPass->freq = std::clamp(cLFO + velScale * filter * (kTop - cLFO) + keyTrack, 0.0f, kTop);
            float y = 0.0f;
            float in = s;
            sp_moogladder_compute(sp, lowPass, &in, &y);
            mix[i] += level * y;
        }
        ampLevel = level;
        filterLevel = filter;
    }

    static void setEnvelope(sp_adsr* envelope, const float* adsr) {
        envelope->atk = adsr[0];
        envelope->dec = adsr[1];
        envelope->sus = adsr[2];
        envelope->rel = adsr[3];
    }

    Source source;
};

// A filter-synth member: its parameters in tree order and a voice of `Source` in every slot.
template <class Source, BRFilterSynthVoiceTraits Traits>
class BRFilterSynthMemberKernel : public BRFilterSynthDSPKernel {
public:
    using Voice = BRFilterSynthVoice<Source, Traits>;
    BRFilterSynthMemberKernel(std::span<const BRPolyParameter> parameters, float vibratoMultiplier = 1.0f)
        : BRFilterSynthDSPKernel(parameters, Source::kTables, vibratoMultiplier) {
        for (int n = 0; n < kNotes; ++n) setVoice(n, std::make_unique<Voice>(this));
    }
    void init(std::int32_t channelCount, double rate) override {
        BRFilterSynthDSPKernel::init(channelCount, rate);
        for (int n = 0; n < kNotes; ++n) static_cast<Voice&>(voiceAt(n)).source.prepare(sp);
    }
};


class BROscillatorFilterSynthDSPKernel : public BRFilterSynthMemberKernel<BROscSource, BRFilterSynthVoiceTraits{}> {
public:
    BROscillatorFilterSynthDSPKernel();
};

// Key tracking, filter velocity, the pitch envelope and a linear velocity level.
class BRPWMOscillatorFilterSynthDSPKernel
    : public BRFilterSynthMemberKernel<BRPulseSource<BRFilterSynthDSPKernel::memberAddress>,
                                       BRFilterSynthVoiceTraits{true, true, true, true}> {
public:
    static constexpr AUParameterAddress pulseWidthAddress = memberAddress;
    BRPWMOscillatorFilterSynthDSPKernel();
};

class BRFMOscillatorFilterSynthDSPKernel
    : public BRFilterSynthMemberKernel<BRFMSource<BRFilterSynthDSPKernel::memberAddress>, BRFilterSynthVoiceTraits{}> {
public:
    static constexpr AUParameterAddress carrierMultiplierAddress = memberAddress;
    static constexpr AUParameterAddress modulatingMultiplierAddress = memberAddress + 1;
    static constexpr AUParameterAddress modulationIndexAddress = memberAddress + 2;
    BRFMOscillatorFilterSynthDSPKernel();
};

class BRPhaseDistortionOscillatorFilterSynthDSPKernel
    : public BRFilterSynthMemberKernel<BRPhaseDistortionSource<BRFilterSynthDSPKernel::memberAddress>,
                                       BRFilterSynthVoiceTraits{}> {
public:
    static constexpr AUParameterAddress phaseDistortionAddress = memberAddress;
    BRPhaseDistortionOscillatorFilterSynthDSPKernel();
};

// Key tracking and the pitch envelope; its vibrato runs at twice `vibratoRate`. Set up from
// construction: `isSetUp` answers true before render resources exist.
class BRMorphingOscillatorFilterSynthDSPKernel
    : public BRFilterSynthMemberKernel<BRMorphSource<BRFilterSynthDSPKernel::memberAddress>,
                                       BRFilterSynthVoiceTraits{true, false, true, false}> {
public:
    static constexpr AUParameterAddress indexAddress = memberAddress;
    BRMorphingOscillatorFilterSynthDSPKernel();
};
