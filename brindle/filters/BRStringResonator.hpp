/*
 * Declares a kernel effect holding a fundamental frequency and a feedback amount, with a factory
 * that fills in defaults for omitted arguments.
 */
#pragma once
// String resonance at a fundamental frequency with feedback.
#include "brindle/effects/BRKernelNode.hpp"

class BRStringResonator : public BRKernelEffect<BRStringResonator> {
public:
    static constexpr const char* typeName = "StringResonator";

    BR_KERNEL_NODE_PARAMETER(fundamentalFrequency, FundamentalFrequency, 0)
    BR_KERNEL_NODE_PARAMETER(feedback, Feedback, 1)

    static std::shared_ptr<BRStringResonator> create(const std::shared_ptr<BRNode>& input = nullptr, double fundamentalFrequency = defaultFundamentalFrequency(), double feedback = defaultFeedback()) {
        return make(input, std::vector<double>{fundamentalFrequency, feedback});
    }

    // The values arrive already ordered, fundamental frequency then feedback, and are moved to the
    // base unchanged.
    BRStringResonator(Key, std::vector<double> values) : BRKernelEffect(std::move(values)) {}
};

using BRStringResonatorAudioUnit = BRKernelAudioUnit<BRStringResonator>;
