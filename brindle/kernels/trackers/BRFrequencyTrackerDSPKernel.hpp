#pragma once
// Pitch and amplitude of the signal passing through, by one kit pitch tracker. The tracker is fed
// the mean of the channels once per frame, so it runs at the true rate whatever the channel count
// (a signal on one channel only reads the same pitch at half the amplitude). The input is written
// to the output unchanged. Hop size and peak count take effect at the next `init`; the values are
// those after the last sample of each render segment, read whole from any thread.
#include <atomic>
#include <cstdint>

#include "brindle/kernels/BRBuffered.hpp"
#include "brindle/kernels/BRSoundpipeKernel.hpp"

struct sp_ptrack;

class BRFrequencyTrackerDSPKernel : public BRSoundpipeKernel, public BRBuffered {
public:
    ~BRFrequencyTrackerDSPKernel() override;

    void init(std::int32_t channelCount, double sampleRate) override;
    // Destroys the tracker (render resources deallocated).
    void destroy();
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void startRamp(AUParameterAddress, float, std::uint32_t) override {}

    std::atomic<float> trackedAmplitude{0.0f};
    std::atomic<float> trackedFrequency{0.0f};
    std::atomic<std::uint32_t> hopSize{4096};
    std::atomic<std::uint32_t> peakCount{20};
    std::atomic<bool> started{true};

private:
    sp_ptrack* tracker_ = nullptr;
};
