#pragma once
// The shape shared by the generator kernels: no input; while started one sample per frame on
// every output channel the list has (the same sample on each), zeros while stopped. Ramps advance
// at every eighth sample time, also while stopped.
//
// BRKitGeneratorDSP<Derived, Module> adds one kit module, made afresh by every `init` (the member's
// `setUpModule()` then initialises it and writes its defaults) and destroyed by `deinit`; the
// member's `float frame(const float* values)` computes one sample from the ramp values in address
// order; `beginRender()` runs before the frames of a started render.
#include <algorithm>
#include <cstring>
#include <span>

#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "brindle/kernels/BRModuleOps.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"

// The output channels a generator writes: its count, bounded by the list.
inline std::uint32_t BRGeneratorChannels(const BRDSPBase& kernel, std::uint32_t limit = UINT32_MAX) {
    if (!kernel.outBufferListPtr || kernel.channelCount <= 0) return 0;
    return std::min({static_cast<std::uint32_t>(kernel.channelCount), kernel.outBufferListPtr->mNumberBuffers, limit});
}

// Writes zeros to frames [offset, offset + frames) of the first `channels` outputs.
inline void BRGeneratorSilence(const BRDSPBase& kernel, std::uint32_t frames, std::uint32_t offset,
                               std::uint32_t channels) {
    for (std::uint32_t c = 0; c < channels; ++c)
        std::memset(AudioBufferListChannel(kernel.outBufferListPtr, c) + offset, 0, frames * sizeof(float));
}

// Frame `frame` of the first `channels` outputs: one sample, the same on every channel.
inline void BRWriteFrame(const BRDSPBase& kernel, std::uint32_t frame, std::uint32_t channels, float sample) {
    for (std::uint32_t c = 0; c < channels; ++c) AudioBufferListChannel(kernel.outBufferListPtr, c)[frame] = sample;
}

// One render of a generator: frame(values) gives each frame's sample from the ramp values.
template <class Ramps, class Frame>
void BRRenderGenerator(BRDSPBase& kernel, Ramps& parameters, std::uint32_t frames, std::uint32_t offset,
                       std::uint32_t channels, bool computing, Frame&& frame) {
    if (!computing) {
        parameters.advanceAcross(kernel.now, frames, offset);
        BRGeneratorSilence(kernel, frames, offset, channels);
        return;
    }
    float* out[8] = {};
    const std::uint32_t direct = std::min<std::uint32_t>(channels, 8);
    for (std::uint32_t c = 0; c < direct; ++c) out[c] = AudioBufferListChannel(kernel.outBufferListPtr, c);
    float values[BRRampedParameters<>::kCapacity];
    parameters.renderInSteps(kernel.now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        parameters.values(values);
        for (std::uint32_t i = begin; i < end; ++i) {
            const float sample = frame(static_cast<const float*>(values));
            for (std::uint32_t c = 0; c < direct; ++c) out[c][i] = sample;
            for (std::uint32_t c = direct; c < channels; ++c) AudioBufferListChannel(kernel.outBufferListPtr, c)[i] = sample;
        }
    });
}

template <class Derived, class Module>
class BRKitGeneratorDSP : public BRRampedDSP<BRSoundpipeDSPBase> {
public:
    explicit BRKitGeneratorDSP(std::span<const BRKernelParameter> table) : BRRampedDSP(table) {}
    ~BRKitGeneratorDSP() override { destroyModule(); }

    void init(std::int32_t channels, double rate) override {
        BRSoundpipeDSPBase::init(channels, rate);
        destroyModule();
        BRModuleOps<Module>::create(&module);
        static_cast<Derived&>(*this).setUpModule();
    }
    void deinit() override { destroyModule(); }

    void process(std::uint32_t frames, std::uint32_t offset) override {
        const bool computing = isStarted.load(std::memory_order_relaxed) && module;
        if (computing) static_cast<Derived&>(*this).beginRender();
        BRRenderGenerator(*this, parameters, frames, offset, BRGeneratorChannels(*this), computing,
                          [this](const float* v) { return static_cast<Derived&>(*this).frame(v); });
    }

protected:
    void beginRender() {}
    void destroyModule() {
        if (module) BRModuleOps<Module>::destroy(&module);
    }

    Module* module = nullptr;
};
