#pragma once
// The node tester's unit: silent output; while collecting, the input values are stored frame by
// frame and, within a frame, channel by channel, until the set number of values is reached.
// `md5` digests the whole store (32-bit floats in memory order). The store is replaced under a
// lock the render thread only tries, so a cycle that meets a replacement just skips collecting.
// Allocation refuses input and output busses of different channel counts with -10875;
// deallocation drops the store, and `md5` without a store (before `setSamples`, or after
// deallocation) is "".
#include <memory>
#include <mutex>
#include <string>

#include "brindle/internals/BRAudioUnitBase.hpp"

class BRTesterDSP;

class BRTesterAudioUnit : public BRAudioUnitBase {
public:
    explicit BRTesterAudioUnit(const AudioComponentDescription& componentDescription,
                               AudioComponentInstantiationOptions options = 0);

    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override;
    void allocateRenderResources() override;
    void deallocateRenderResources() override;

    // The number of values collected so far.
    std::int32_t samples() const;
    // A new store of that many values; the collected count is kept (up to the new size).
    void setSamples(std::int32_t count);
    std::string md5() const;

private:
    BRTesterDSP* tester() const;
};
