// The generator nodes give the same samples however a host splits its cycles.
#include <gtest/gtest.h>

#include "brindle/generators/BROscillator.hpp"
#include "brindle/testing/BRSplitInvariance.hpp"

namespace {

// A node made by `make`, started once the engine runs.
template <class Make>
BRSplitScene started(Make make, double rate = 44100, AVAudioChannelCount channels = 2) {
    return BRSplitGraphScene([make] { return std::shared_ptr<BRNode>(make()); }, rate, channels,
                             [](const std::shared_ptr<BRNode>& node) { dynamic_cast<BRToggleable&>(*node).start(); });
}

std::vector<BRSplitCase> cases() {
    return {
        {"Oscillator", started([] { return BROscillator::create(); })},
    };
}

class BRGeneratorSplit : public BRSplitInvariance {};
TEST_P(BRGeneratorSplit, RendersTheSameSamplesInAnyCycles) { BRExpectSplitInvariant(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Generators, BRGeneratorSplit, ::testing::ValuesIn(cases()), BRSplitCaseName);

}  // namespace
