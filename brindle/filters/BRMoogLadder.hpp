/*
 * Declares a two-parameter kernel effect with named presets, whose bodies are in
 * BRMoogLadderPresets.cpp, and a way to log the current settings.
 */
#pragma once
// Four-pole ladder low-pass.
#include "brindle/effects/BRKernelNode.hpp"

class BRMoogLadder : public BRKernelEffect<BRMoogLadder> {
public:
    static constexpr const char* typeName = "MoogLadder";

    BR_KERNEL_NODE_PARAMETER(cutoffFrequency, CutoffFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(resonance, Resonance, 1)

    static std::shared_ptr<BRMoogLadder> create(const std::shared_ptr<BRNode>& input = nullptr, double cutoffFrequency = defaultCutoffFrequency(), double resonance = defaultResonance()) {
        // Cutoff goes first because its macro number is 0; reversed, a resonance such as 0.2 would
        // be taken as the cutoff.
        return make(input, std::vector<double>{cutoffFrequency, resonance});
    }
    void presetFogMoogLadder();
    void presetDullNoiseMoogLadder();
    // Logs the current values as a new preset, one line per call.
    void printCurrentValuesAsPreset() const;

    BRMoogLadder(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRMoogLadderAudioUnit = BRKernelAudioUnit<BRMoogLadder>;
