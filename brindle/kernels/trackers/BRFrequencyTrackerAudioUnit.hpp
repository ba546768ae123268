#pragma once
// The frequency tracker's unit: passes its input through and tracks pitch and amplitude of it
// (see its kernel). Hop size and peak count are taken at the next allocation of render resources.
#include <cstdint>

#include "brindle/kernels/trackers/BRFrequencyTrackerDSPKernel.hpp"
#include "brindle/kernels/trackers/BRTrackerAudioUnit.hpp"

class BRFrequencyTrackerAudioUnit : public BRTrackerAudioUnit<BRFrequencyTrackerDSPKernel> {
public:
    explicit BRFrequencyTrackerAudioUnit(const AudioComponentDescription& desc,
                                         AudioComponentInstantiationOptions options = 0);

    float amplitude() const { return kernel_.trackedAmplitude.load(std::memory_order_relaxed); }
    float frequency() const { return kernel_.trackedFrequency.load(std::memory_order_relaxed); }
    void setHopSize(std::uint32_t hopSize) { kernel_.hopSize.store(hopSize, std::memory_order_relaxed); }
    void setPeakCount(std::uint32_t peakCount) { kernel_.peakCount.store(peakCount, std::memory_order_relaxed); }
};
