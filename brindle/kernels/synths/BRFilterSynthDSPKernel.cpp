/*
 * Builds the filter synths' parameter tables at compile time and does the work their voices share.
 * A member's constructor hands its table to the base as a span, and the base then makes the
 * voices, whose `NoteState` owns the filter and envelope modules. `prepare` must come before the
 * voices' `run`, because it fills the vibrato and cutoff buffers that they read through the
 * segment.
 */
#include "brindle/kernels/synths/BRFilterSynthDSPKernel.hpp"

#include "brindle/kernels/synths/BRPolyParameterRows.hpp"

namespace {
using U = AudioUnitParameterUnit;
constexpr auto E = kBRPolyEnvelopeFlags;
constexpr auto G = U::Generic;

// The tree's ranges are published only; the kernel ranges hold on every path.
constexpr std::array<BRPolyParameter, BRFilterSynthDSPKernel::kStandardCount> kStandard = {{
    BRPolyRow("attackDuration", "Attack", 0, 0, 1, U::Seconds, E, 0.1f, 0, 99),
    BRPolyRow("decayDuration", "Decay", 1, 0, 1, U::Seconds, E, 0.1f, 0, 99),
    BRPolyRow("sustainLevel", "Sustain Level", 2, 0, 1, G, E, 1, 0, 99),
    BRPolyRow("releaseDuration", "Release", 3, 0, 1, U::Seconds, E, 0.1f, 0, 99),
    BRPolyRow("pitchBend", "Pitch Bend", 4, -48, 48, U::RelativeSemiTones, 0, 0, -127, 127),
    BRPolyRow("vibratoDepth", "Vibrato Depth", 5, 0, 24, U::RelativeSemiTones, 0, 0, 0, 24),
    BRPolyRow("vibratoRate", "Vibrato Rate", 6, 0, 600, U::Hertz, 0, 0, 0, 600),
    // The owning node sets its own cutoff right after making the unit.
    BRPolyRow("filterCutoffFrequency", "Filter Cutoff Frequency", 7, 0, 22050, G, 0, 0.1f, 0, 22050),
    BRPolyRow("filterResonance", "Filter Resonance", 8, 0, 0.99f, G, 0, 0, 0, 0.99f),
    BRPolyRow("filterAttackDuration", "Filter Attack Duration", 9, 0, 1, G, 0, 0.1f, 0, 99),
    BRPolyRow("filterDecayDuration", "Filter Decay Duration", 10, 0, 1, G, 0, 0.1f, 0, 99),
    BRPolyRow("filterSustainLevel", "Filter Sustain Level", 11, 0, 1, G, 0, 1, 0, 99),
    BRPolyRow("filterReleaseDuration", "Filter Release Duration", 12, 0, 1, G, 0, 0.1f, 0, 99),
    BRPolyRow("filterEnvelopeStrength", "Filter Envelope Strength", 13, 0, 1, G, 0, 0, 0, 1),
    BRPolyRow("filterKeyTracking", "Filter Key Tracking", 14, 0, 1, G, 0, 0, 0, 1),
    BRPolyRow("filterVelocity", "Filter Velocity", 15, 0, 1, G, 0, 0, 0, 2),
    BRPolyRow("filterLFODepth", "Filter LFO Depth", 16, 0, 1, G, 0, 0, 0, 1),
    BRPolyRow("filterLFORate", "Filter LFO Rate", 17, 0, 600, G, 0, 0, 0, 600),
    BRPolyRow("pitchADSRSemitones", "Pitch ADSR Semitones", 19, -100, 100, G, 0, 0, -100, 100),
    BRPolyRow("pitchAttackDuration", "Pitch Attack Duration", 20, 0, 1, G, 0, 0.002f, 0, 99),
    BRPolyRow("pitchDecayDuration", "Pitch Decay Duration", 21, 0, 1, G, 0, 0.002f, 0, 99),
    BRPolyRow("pitchSustainLevel", "Pitch Sustain Level", 22, 0, 1, G, 0, 0, 0, 99),
    BRPolyRow("pitchReleaseDuration", "Pitch Release Duration", 23, 0, 1, G, 0, 0.002f, 0, 99),
    BRPolyRow("isMonophonic", "Is Monophonic", 24, 0, 1, G, 0, 0, 0, 1),
    BRPolyRow("isLegato", "Is Legato", 25, 0, 1, G, 0, 0, 0, 1),
}};

// The shared rows less those at `skipA` and `skipB`.
constexpr std::array<BRPolyParameter, BRFilterSynthDSPKernel::kStandardCount - 2> standardWithout(
    AUParameterAddress skipA, AUParameterAddress skipB) {
    // There is room for 23 rows, so both skipped addresses must exist and differ. Skipping just
    // one would leave 24 matches, and the write past the end would stop compilation, as the result
    // feeds a constexpr table.
    std::array<BRPolyParameter, BRFilterSynthDSPKernel::kStandardCount - 2> rows{};
    std::size_t n = 0;
    for (const auto& row : kStandard)
        if (row.address != skipA && row.address != skipB) rows[n++] = row;
    return rows;
}

constexpr auto kPWM = BRJoinRows(kStandard, std::array<BRPolyParameter, 1>{{
    BRPolyRow("pulseWidth", "Pulse Width", 18, 0, 1, G, 0, 0.5f, 0, 1),
}});
// 19 and 20 are the FM parameters here: the voice reads no pitch envelope.
constexpr auto kFM = BRJoinRows(standardWithout(19, 20), std::array<BRPolyParameter, 3>{{
    BRPolyRow("carrierMultiplier", "Carrier Multiplier", 18, 0, 1000, G, 0, 1, 0, 1000),
    BRPolyRow("modulatingMultiplier", "Modulating Multiplier", 19, 0, 1000, G, 0, 1, 0, 1000),
    BRPolyRow("modulationIndex", "Modulation Index", 20, 0, 1000, G, 0, 1, 0, 1000),
}});
// The tree offers 0 to 1, but a direct set of -0.5 is kept, as the kernel range starts at -1.
constexpr auto kPhaseDistortion = BRJoinRows(kStandard, std::array<BRPolyParameter, 1>{{
    BRPolyRow("phaseDistortion", "Phase Distortion", 18, 0, 1, G, 0, 0, -1, 1),
}});
// The kernel range ends at 3 because the source divides by 3 to get its position: 1.5 lands at
// 0.5.
constexpr auto kMorph = BRJoinRows(kStandard, std::array<BRPolyParameter, 1>{{
    BRPolyRow("index", "Index", 18, 0, 1, G, 0, 0, 0, 3),
}});
}  // namespace

std::span<const BRPolyParameter> BRFilterSynthDSPKernel::standardParameters() { return kStandard; }

// The modules are only created here; the voice's `init` must set them up before they compute. The
// pitch envelope is made even for voices that never run it, so the destructor can free all three
// alike.
BRFilterSynthDSPKernel::NoteState::NoteState(BRPolyphonicKernel* kernel) : BRPolyVoice(kernel) {
    sp_moogladder_create(&lowPass);
    sp_adsr_create(&filterEnvelope);
    sp_adsr_create(&pitchEnvelope);
}

BRFilterSynthDSPKernel::NoteState::~NoteState() {
    sp_moogladder_destroy(&lowPass);
    sp_adsr_destroy(&filterEnvelope);
    sp_adsr_destroy(&pitchEnvelope);
}

void BRFilterSynthDSPKernel::NoteState::clear() {
    BRPolyVoice::clear();
    filterLevel = 0;
}

// `frames` must not exceed `kChunk`, the size of both buffers. The segment only points into them,
// so its data holds until the next call.
void BRFilterSynthDSPKernel::prepare(std::uint32_t frames, BRPolySegment& segment) {
    // Semitones over 12 give octaves: a depth of 24 passes 2. With a null pointer in the segment,
    // `run` keeps the unmodulated pitch.
    if (fillModulation(vibrato_.data(), frames, vibratoMultiplier_ * values_[vibratoRateAddress],
                       values_[vibratoDepthAddress] / 12.0f))
        segment.vibrato = vibrato_.data();
    const float cutoff = values_[filterCutoffFrequencyAddress];
    // The voice's `kTop` is the same 22050. Holding the cutoff there keeps `kTop - cLFO` from
    // going negative, which would turn the filter envelope upside down.
    segment.cutoff = std::clamp(cutoff, 0.0f, 22050.0f);
    if (fillModulation(lfoCutoff_.data(), frames, values_[filterLFORateAddress], values_[filterLFODepthAddress])) {
        // The buffer turns from factors into cutoffs in place: 1000 times 1.5 gives 1500, while
        // 20000 times 1.5 is held at 22050.
        for (std::uint32_t i = 0; i < frames; ++i) lfoCutoff_[i] = std::clamp(cutoff * lfoCutoff_[i], 0.0f, 22050.0f);
        segment.lfoCutoff = lfoCutoff_.data();
    }
}

BROscillatorFilterSynthDSPKernel::BROscillatorFilterSynthDSPKernel() : BRFilterSynthMemberKernel(kStandard) {}
BRPWMOscillatorFilterSynthDSPKernel::BRPWMOscillatorFilterSynthDSPKernel() : BRFilterSynthMemberKernel(kPWM) {}
BRFMOscillatorFilterSynthDSPKernel::BRFMOscillatorFilterSynthDSPKernel() : BRFilterSynthMemberKernel(kFM) {}
BRPhaseDistortionOscillatorFilterSynthDSPKernel::BRPhaseDistortionOscillatorFilterSynthDSPKernel()
    : BRFilterSynthMemberKernel(kPhaseDistortion) {}
BRMorphingOscillatorFilterSynthDSPKernel::BRMorphingOscillatorFilterSynthDSPKernel()
    : BRFilterSynthMemberKernel(kMorph, 2.0f) {
    // By now the base constructor has filled the voice slots.
    reset();
}
