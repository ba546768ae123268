#pragma once
// Passes its input through unchanged and estimates its pitch and amplitude (the unit tracks the
// mean of the channels at the true rate, so its values need no correction for the channel count).
// Registered as "Local BRFrequencyTracker" ("aufx" "ptrk" "Brnd", version 0xFFFFFFFF); the input,
// if any, is connected to the next free input bus and keeps its other connections. Started from
// creation; without a unit every reading is 0.
#include <cstdint>
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/trackers/BRFrequencyTrackerAudioUnit.hpp"

class BRFrequencyTracker : public BRNode, public BRToggleable {
public:
    using BRAudioUnitType = BRFrequencyTrackerAudioUnit;
    static constexpr const char* typeName = "BRFrequencyTracker";
    static AudioComponentDescription ComponentDescription() { return BRComponentDescription::effect("ptrk"); }

    // Hop size and peak count outside 0 … 4,294,967,295 are clamped, with a log line.
    static std::shared_ptr<BRFrequencyTracker> create(const std::shared_ptr<BRNode>& input, std::int64_t hopSize = 4096,
                                                      std::int64_t peakCount = 20);

    const std::shared_ptr<BRFrequencyTrackerAudioUnit>& internalAU() const { return internalAU_; }
    double amplitude() const { return internalAU_ ? internalAU_->amplitude() : 0.0; }
    double frequency() const { return internalAU_ ? internalAU_->frequency() : 0.0; }

    bool isStarted() const override { return internalAU_ && internalAU_->isPlaying(); }
    void start() override {
        if (internalAU_) internalAU_->start();
    }
    void stop() override {
        if (internalAU_) internalAU_->stop();
    }

private:
    BRFrequencyTracker() = default;
    std::shared_ptr<BRFrequencyTrackerAudioUnit> internalAU_;
};
