#pragma once
// The shape shared by the kernels over one kit module: the module made in `init` (two instances
// of a mono module, channel 0 on the first and every other channel on the second; or one stereo
// instance on channels 0 and 1), its fields written from the ramps at every frame, the ramps
// advanced at every eighth sample time, and the input copied while stopped.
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
#include <type_traits>

#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "brindle/kernels/BRKernelChannels.hpp"
#include "brindle/kernels/BRModuleOps.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"

enum class BRModuleLayout { mono, stereo };

template <class Derived, class Module, BRModuleLayout Layout>
class BRKitModuleDSP : public BRRampedDSP<BRSoundpipeDSPBase> {
public:
    static constexpr std::size_t kInstances = Layout == BRModuleLayout::mono ? 2 : 1;

    explicit BRKitModuleDSP(std::span<const BRKernelParameter> table) : BRRampedDSP(table) {}
    ~BRKitModuleDSP() override { destroyModules(); }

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
        parameters.template renderInSteps<BRRampedParameters<>::kLongRun>(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
            parameters.values(values);
            for (Module* m : modules) Derived::apply(*m, values);
            if constexpr (Layout == BRModuleLayout::mono) {
                if (channels <= 2) {
                    // One instance per channel: each channel's run can go as a block.
                    for (std::uint32_t c = 0; c < channels; ++c) computeRun(modules[c], c, begin, end);
                } else {
                    // Channels past the first share the second instance: keep frame order.
                    for (std::uint32_t i = begin; i < end; ++i)
                        for (std::uint32_t c = 0; c < channels; ++c) computeRun(modules[c == 0 ? 0 : 1], c, i, i + 1);
                }
            } else {
                const float* inL = BRInputChannel(*this, 0);
                const float* inR = channels > 1 ? BRInputChannel(*this, 1) : inL;
                float* outL = BROutputChannel(*this, 0);
                float* outR = channels > 1 ? BROutputChannel(*this, 1) : nullptr;
                if constexpr (BRModuleBlock<Module>::available) {
                    float dropped[BRRampedParameters<>::kLongRun];  // a mono stream's right output
                    BRModuleBlock<Module>::compute(sp, modules[0], inL + begin, inR + begin, outL + begin,
                                                   outR ? outR + begin : dropped, std::size_t{end - begin});
                    return;
                }
                for (std::uint32_t i = begin; i < end; ++i) {
                    float l = inL[i], r = inR[i], yl = 0.0f, yr = 0.0f;
                    BRModuleOps<Module>::compute(sp, modules[0], &l, &r, &yl, &yr);
                    outL[i] = yl;
                    if (outR) outR[i] = yr;
                }
            }
        });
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
    void computeRun(Module* m, std::uint32_t c, std::uint32_t begin, std::uint32_t end) {
        const float* in = BRInputChannel(*this, c);
        float* out = BROutputChannel(*this, c);
        if constexpr (BRModuleBlock<Module>::available) {
            static_assert(std::is_same_v<decltype(&Derived::finishSample), decltype(&BRKitModuleDSP::finishSample)>,
                          "a module's block form leaves no place for finishSample");
            BRModuleBlock<Module>::compute(sp, m, in + begin, out + begin, std::size_t{end - begin});
            return;
        }
        for (std::uint32_t i = begin; i < end; ++i) {
            float x = in[i], y = 0.0f;
            BRModuleOps<Module>::compute(sp, m, &x, &y);
            static_cast<Derived&>(*this).finishSample(x, y);
            out[i] = y;
        }
    }
    void destroyModules() {
        for (Module*& m : modules)
            if (m) BRModuleOps<Module>::destroy(&m);
    }

    std::array<Module*, kInstances> modules{};
};
