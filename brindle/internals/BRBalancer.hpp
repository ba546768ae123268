#pragma once
// Brings the level of a signal to that of a comparator: the input goes to the unit's next free
// input (bus 0), the comparator to bus 1, and the comparator keeps its other destinations.
// Started by default; stopped, the signal passes unchanged.
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/BRBalancerAudioUnit.hpp"

class BRBalancer : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRBalancerAudioUnit;
    static constexpr const char* typeName = "BRBalancer";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::mixer("blnc"); }

    // The only way to make a balancer; both inputs are wired before this returns.
    static std::shared_ptr<BRBalancer> create(const std::shared_ptr<BRNode>& input,
                                              const std::shared_ptr<BRNode>& comparator);

    const std::shared_ptr<BRBalancerAudioUnit>& internalAU() const { return internalAU_; }

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    void start() override {
        if (internalAU_) internalAU_->start();
    }
    void stop() override {
        if (internalAU_) internalAU_->stop();
    }

private:
    BRBalancer() = default;
    std::shared_ptr<BRBalancerAudioUnit> internalAU_;
};
