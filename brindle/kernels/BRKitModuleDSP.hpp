#pragma once
// The shape shared by the kernels over one kit module: the module made in `init` (two instances
// of a mono module, channel 0 on the first and every other channel on the second; or one stereo
// instance on channels 0 and 1), its fields written from the ramps at every frame, the ramps
// advanced at every 8-frame step of the render buffer, and the input copied while stopped.
//
// A member derives as `class BRX : public BRKitModuleDSP<BRX, sp_x, BRModuleLayout::mono>` and
// provides `static void apply(sp_x&, const float* values)` (values in address order); it may hide
// `initModule(sp_x*)` when its module's init takes more arguments, and `finishSample(in, out)`,
// which sees every computed sample of a mono module.
//
// A mono stream through a stereo module feeds channel 0 to both module inputs and keeps the left
// output; channels past the second pass through a stereo module unchanged.
#include <array>
#include <span>

#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "brindle/kernels/BRKernelChannels.hpp"
#include "brindle/kernels/BRModuleOps.hpp"
#include "brindle/kernels/BRRampedParameters.hpp"

enum class BRModuleLayout { mono, stereo };

template <class Derived, class Module, BRModuleLayout Layout>
class BRKitModuleDSP : public BRSoundpipeDSPBase {
public:
    static constexpr std::size_t kInstances = Layout == BRModuleLayout::mono ? 2 : 1;

    explicit BRKitModuleDSP(std::span<const BRKernelParameter> table) : parameters(table) {}
    ~BRKitModuleDSP() override { destroyModules(); }

    void setParameter(AUParameterAddress address, float value, bool immediate) override {
        parameters.set(address, value, immediate, sampleRate);
    }
    float getParameter(AUParameterAddress address) override { return parameters.get(address, sampleRate); }

    // A repeated init replaces the modules of the earlier one.
    void init(std::int32_t channels, double rate) override {
        BRSoundpipeDSPBase::init(channels, rate);
        createModules();
    }
    void deinit() override { destroyModules(); }

    void process(std::uint32_t frames, std::uint32_t offset) override {
        const std::uint32_t channels = BRRenderChannels(*this);
        if (!isStarted.load(std::memory_order_relaxed) || !modules[0]) {
            parameters.advanceAcross(now, frames, offset);
            BRCopyThrough(*this, frames, offset, channels);
            return;
        }
        if (channels == 0) return;
        float values[BRRampedParameters<>::kCapacity];
        for (std::uint32_t i = 0; i < frames; ++i) {
            const std::uint32_t p = offset + i;
            if ((p & 7u) == 0) parameters.advance(now + p);
            parameters.values(values);
            for (Module* m : modules) Derived::apply(*m, values);
            if constexpr (Layout == BRModuleLayout::mono) {
                for (std::uint32_t c = 0; c < channels; ++c) {
                    float x = BRInputChannel(*this, c)[p], y = 0.0f;
                    BRModuleOps<Module>::compute(sp, modules[c == 0 ? 0 : 1], &x, &y);
                    static_cast<Derived&>(*this).finishSample(x, y);
                    BROutputChannel(*this, c)[p] = y;
                }
            } else {
                float l = BRInputChannel(*this, 0)[p];
                float r = channels > 1 ? BRInputChannel(*this, 1)[p] : l;
                float outL = 0.0f, outR = 0.0f;
                BRModuleOps<Module>::compute(sp, modules[0], &l, &r, &outL, &outR);
                BROutputChannel(*this, 0)[p] = outL;
                if (channels > 1) BROutputChannel(*this, 1)[p] = outR;
            }
        }
        if constexpr (Layout == BRModuleLayout::stereo) BRCopyThrough(*this, frames, offset, channels, 2);
    }

protected:
    void initModule(Module* m) { BRModuleOps<Module>::init(sp, m); }
    static void apply(Module&, const float*) {}
    void finishSample(float, float&) {}

    void createModules() {
        destroyModules();
        float defaults[BRRampedParameters<>::kCapacity];
        parameters.defaults(defaults);
        for (Module*& m : modules) {
            BRModuleOps<Module>::create(&m);
            static_cast<Derived&>(*this).initModule(m);
            Derived::apply(*m, defaults);
        }
    }
    void destroyModules() {
        for (Module*& m : modules)
            if (m) BRModuleOps<Module>::destroy(&m);
    }

    BRRampedParameters<> parameters;
    std::array<Module*, kInstances> modules{};
};
