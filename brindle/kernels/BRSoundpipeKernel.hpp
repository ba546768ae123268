#pragma once
// Base of the older kernels that run kit modules: one kit context, owned by the kernel. `init`
// stores the channel count, makes the context only when there is none yet (so modules made in it
// stay valid) and brings its rate (whole hertz) and channel count up to date. The kernel's own
// `sampleRate` keeps the framework rate it was made with.
#include "brindle/internals/BRDSPKernel.hpp"
#include "platform/soundpipe/sp_base.hpp"

class BRSoundpipeKernel : public BRDSPKernel {
public:
    BRSoundpipeKernel() = default;
    ~BRSoundpipeKernel() override;

    void init(std::int32_t channelCount, double sampleRate) override;

    sp_data* sp = nullptr;
};
