#pragma once
// Kernel base over a signal-module kit context. `init` makes the context once and keeps it for
// later `init`s (its rate and channel count are brought up to date), so modules made in it stay
// valid; the destructor destroys it. `process` runs `processSample` for every channel of every
// frame while started and copies input to output while stopped.
#include "brindle/internals/BRDSPBase.hpp"
#include "platform/soundpipe/sp_base.hpp"

class BRSoundpipeDSPBase : public BRDSPBase {
public:
    BRSoundpipeDSPBase() = default;
    ~BRSoundpipeDSPBase() override;

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
    void setParameter(AUParameterAddress, float, bool) override {}
    float getParameter(AUParameterAddress) override { return 0.0f; }
    void init(std::int32_t channelCount, double sampleRate) override;
    void deinit() override {}
    // One sample of one channel; the default copies it.
    virtual void processSample(std::int32_t channel, float* in, float* out);

    sp_data* sp = nullptr;
};
