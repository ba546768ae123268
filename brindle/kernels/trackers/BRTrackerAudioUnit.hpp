#pragma once
// What the two tracker units share: a buffered-input kernel unit whose deallocation also destroys
// the kernel's modules.
#include "brindle/kernels/BRBufferedKernelUnit.hpp"

template <class Kernel>
class BRTrackerAudioUnit : public BRBufferedKernelUnit<Kernel> {
    using Base = BRBufferedKernelUnit<Kernel>;

protected:
    using Base::kernel_;

public:
    explicit BRTrackerAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options = 0)
        : Base(desc, options) {
        createParameters();
    }

    void createParameters() override { Base::setUpInput(); }

    void deallocateRenderResources() override {
        Base::deallocateRenderResources();
        kernel_.destroy();
    }

    bool isPlaying() const override { return kernel_.started.load(std::memory_order_relaxed); }
};
