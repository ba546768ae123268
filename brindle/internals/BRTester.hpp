#pragma once
// Checks a node's sound by a digest: takes the node's output as its input, collects a set number
// of its values (frame by frame, channel by channel) into an MD5, and outputs silence.
// `BRManager::test` renders a node through a tester offline.
#include <cstdint>
#include <memory>
#include <string>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/BRTesterAudioUnit.hpp"

class BRTester : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRTesterAudioUnit;
    static constexpr const char* typeName = "BRTester";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("tstr"); }

    // The only way to make a tester; its unit exists and is connected to the input on return.
    static std::shared_ptr<BRTester> create(const std::shared_ptr<BRNode>& input, std::int32_t samples);

    const std::shared_ptr<BRTesterAudioUnit>& internalAU() const { return internalAU_; }
    // The input when it can be started and stopped.
    const std::shared_ptr<BRToggleable>& testedNode() const { return testedNode_; }
    std::int32_t totalSamples() const { return totalSamples_; }

    // Empty without a unit.
    std::string md5() const { return internalAU_ ? internalAU_->md5() : std::string(); }
    // While fewer than `totalSamples` values are collected.
    bool isStarted() const override { return internalAU_ && internalAU_->samples() < totalSamples_; }
    void start() override {
        if (internalAU_) internalAU_->start();
    }
    void stop() override {
        if (internalAU_) internalAU_->stop();
    }

private:
    explicit BRTester(std::int32_t samples) : totalSamples_(samples) {}
    std::shared_ptr<BRTesterAudioUnit> internalAU_;
    std::shared_ptr<BRToggleable> testedNode_;
    std::int32_t totalSamples_;
};
