#pragma once
// The wave-table player's unit: the kernel inside, one output bus with its own memory (at most 2
// channels), and a tree of six parameters of which only "rate" (limited to −10…10) and "volume"
// (0…10) act. Point, loop, rate and volume setters write through to the kernel at once; each
// getter returns the value last given (the volume as limited). Once render resources are
// allocated, tree changes reach the kernel as ramps.
#include <cstdint>

#include "brindle/kernels/BRPlayerUnit.hpp"
#include "brindle/kernels/BRWaveTableDSPKernel.hpp"

class BRWaveTableAudioUnit : public BRPlayerUnit<BRWaveTableDSPKernel> {
public:
    explicit BRWaveTableAudioUnit(const AudioComponentDescription& componentDescription,
                                  AudioComponentInstantiationOptions options = 0);

    void createParameters() override;

    // Not limited on this path.
    double rate() const { return rate_; }
    void setRate(double rate);

    // `size` counts the samples of both channels.
    void setupAudioFileTable(std::uint32_t size) { kernel_.setupAudioFileTable(size); }
    void loadAudioData(const float* data, std::uint32_t size, float sampleRate, std::uint32_t numChannels) {
        kernel_.loadAudioData(data, size, sampleRate, numChannels);
    }
    std::int32_t size() const { return static_cast<std::int32_t>(kernel_.tableSize()); }
    void destroy() { kernel_.destroy(); }

private:
    double rate_ = 1;
};
