/*
 * Creates the pitch tracker node, hands its clamped settings to the unit and connects the optional
 * input.
 */
#include "brindle/tables/trackers/BRFrequencyTracker.hpp"

#include "brindle/internals/BRNodeUnit.hpp"
#include "brindle/tables/trackers/BRTrackerSetting.hpp"

std::shared_ptr<BRFrequencyTracker> BRFrequencyTracker::create(const std::shared_ptr<BRNode>& input,
                                                               std::int64_t hopSize, std::int64_t peakCount) {
    // Both settings are brought into range before the node exists, so an out-of-range value is
    // logged even if no unit arrives.
    const std::uint32_t hop = BRTrackerSetting(hopSize, "hopSize");
    const std::uint32_t peaks = BRTrackerSetting(peakCount, "peakCount");
    std::shared_ptr<BRFrequencyTracker> tracker(new BRFrequencyTracker());
    BRInstantiateNodeUnit(tracker, [&](const auto& self, auto unit) {
        self->internalAU_ = std::move(unit);
        if (self->internalAU_) {
            self->internalAU_->setPeakCount(peaks);
            // Set while the unit is being installed, ahead of connecting the input.
            self->internalAU_->setHopSize(hop);
        }
        if (input) input->BROutput::connect(self, self->nextInput().bus);
    });
    return tracker;
}
