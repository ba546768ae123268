/*
 * Defines the parameter rows of the oscillator banks and the vibrato of each segment. A member's
 * table is the eight shared rows with its own joined behind them; its constructor hands that table
 * to `BRBankMemberKernel`, which fills the note slots with voices. The voices read values by
 * address, so each row's address must match the constant in the kernel class. While rendering,
 * `prepare` fills one vibrato buffer that the voices of the segment share.
 */
#include "brindle/kernels/synths/BRBankDSPKernel.hpp"

#include "brindle/kernels/synths/BRPolyParameterRows.hpp"

namespace {
using U = AudioUnitParameterUnit;
constexpr auto E = kBRPolyEnvelopeFlags;

// After the address a row gives the published range, unit, flags, default and the range that
// values are held to. Attack is published as 0 to 1 but held to 0 to 99, starting at 0.1.
constexpr std::array<BRPolyParameter, BRBankDSPKernel::kStandardCount> kStandard = {{
    BRPolyRow("attackDuration", "Attack", 0, 0, 1, U::Seconds, E, 0.1f, 0, 99),
    BRPolyRow("decayDuration", "Decay", 1, 0, 1, U::Seconds, E, 0.1f, 0, 99),
    BRPolyRow("sustainLevel", "Sustain Level", 2, 0, 1, U::Generic, E, 1.0f, 0, 99),
    BRPolyRow("releaseDuration", "Release", 3, 0, 1, U::Seconds, E, 0.1f, 0, 99),
    // The tree and ramps hold ±24 semitones, the direct setter ±48.
    {"pitchBend", "Pitch Bend", 4, -48, 48, U::RelativeSemiTones, 0, 0, -24, 24, -48, 48},
    BRPolyRow("vibratoDepth", "Vibrato Depth", 5, 0, 24, U::RelativeSemiTones, 0, 0, 0, 24),
    BRPolyRow("vibratoRate", "Vibrato Rate", 6, 0, 600, U::Hertz, 0, 0, 0, 600),
    BRPolyRow("detuningOffset", "Detuning Offset", 7, -100, 100, U::Cents, 0, 0, -100, 100),
}};

constexpr auto kPWM = BRJoinRows(kStandard, std::array<BRPolyParameter, 1>{{
    BRPolyRow("pulseWidth", "Pulse Width", 8, 0, 1, U::Generic, 0, 0.5f, 0, 1),
}});
constexpr auto kFM = BRJoinRows(kStandard, std::array<BRPolyParameter, 3>{{
    BRPolyRow("carrierMultiplier", "Carrier Multiplier", 8, 0, 1000, U::Generic, 0, 1, 0, 1000),
    BRPolyRow("modulatingMultiplier", "Modulating Multiplier", 9, 0, 1000, U::Generic, 0, 1, 0, 1000),
    BRPolyRow("modulationIndex", "Modulation Index", 10, 0, 1000, U::Generic, 0, 1, 0, 1000),
}});
// The tree's range reaches only the first third of the morph; ramps and the setter reach all.
constexpr auto kMorph = BRJoinRows(kStandard, std::array<BRPolyParameter, 1>{{
    BRPolyRow("index", "Index", 8, 0, 1, U::Generic, 0, 0, 0, 3),
}});
// The published range covers the positive half only, while values down to -1 are accepted.
constexpr auto kPhaseDistortion = BRJoinRows(kStandard, std::array<BRPolyParameter, 1>{{
    BRPolyRow("phaseDistortion", "Phase Distortion", 8, 0, 1, U::Generic, 0, 0, -1, 1),
}});
}  // namespace

std::span<const BRPolyParameter> BRBankDSPKernel::standardParameters() { return kStandard; }

// Dividing by 12 turns the depth from semitones into octaves. The buffer has `kChunk` entries, so
// `frames` must not exceed that. If `fillModulation` returns false the segment's pointer is left
// alone, and voices that find it null use the bent frequency as it is.
void BRBankDSPKernel::prepare(std::uint32_t frames, BRPolySegment& segment) {
    if (fillModulation(vibrato_.data(), frames, values_[vibratoRateAddress], values_[vibratoDepthAddress] / 12.0f))
        segment.vibrato = vibrato_.data();
}

BROscillatorBankDSPKernel::BROscillatorBankDSPKernel() : BRBankMemberKernel(kStandard) {}
BRPWMOscillatorBankDSPKernel::BRPWMOscillatorBankDSPKernel() : BRBankMemberKernel(kPWM) {}
BRFMOscillatorBankDSPKernel::BRFMOscillatorBankDSPKernel() : BRBankMemberKernel(kFM) {}
// Alone among the five it calls `reset` on construction, after the base has filled the voice
// slots.
BRMorphingOscillatorBankDSPKernel::BRMorphingOscillatorBankDSPKernel() : BRBankMemberKernel(kMorph) { reset(); }
BRPhaseDistortionOscillatorBankDSPKernel::BRPhaseDistortionOscillatorBankDSPKernel()
    : BRBankMemberKernel(kPhaseDistortion) {}
