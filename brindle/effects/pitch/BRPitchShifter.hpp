/*
 * Describes a three-parameter kernel effect; creation values go as one list through make() to the
 * base class.
 */
#pragma once
// Shifts the pitch by semitones over windows of the signal.
#include "brindle/effects/BRKernelNode.hpp"

class BRPitchShifter : public BRKernelEffect<BRPitchShifter> {
public:
    static constexpr const char* typeName = "PitchShifter";

    BR_KERNEL_NODE_PARAMETER(shift, Shift, 0)
    BR_KERNEL_NODE_PARAMETER(windowSize, WindowSize, 1)
    BR_KERNEL_NODE_PARAMETER(crossfade, Crossfade, 2)

    static std::shared_ptr<BRPitchShifter> create(const std::shared_ptr<BRNode>& input = nullptr, double shift = defaultShift(), double windowSize = defaultWindowSize(), double crossfade = defaultCrossfade()) {
        // Entries must stay in index order: shift 0, window size 1, crossfade 2. A new parameter
        // needs its entry here at the matching place.
        return make(input, std::vector<double>{shift, windowSize, crossfade});
    }

    BRPitchShifter(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRPitchShifterAudioUnit = BRKernelAudioUnit<BRPitchShifter>;
