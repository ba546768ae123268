#pragma once
// What the two tracker units share, on the older unit base: the kernel held by value, one input
// bus of the default format (at most 8 channels), and a render block that pulls the input (its
// status is returned when it fails), renders in place when the host gives no output memory, and
// hands the kernel both lists and the cycle's events. Allocation refuses input and output busses
// of different channel counts with -10875 and leaves the unit unallocated; otherwise it re-runs
// the kernel's `init` with the output format. Deallocation destroys the kernel's modules.
#include <memory>
#include <vector>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "platform/foundation/NSError.hpp"

template <class Kernel>
class BRTrackerAudioUnit : public BRAudioUnit {
public:
    explicit BRTrackerAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options = 0)
        : BRAudioUnit(desc, options) {
        createParameters();
    }

    void createParameters() override {
        setRampDuration(BRSettings::rampDuration());
        defaultFormat = AVAudioFormat::standard(BRSettings::sampleRate(), BRSettings::channelCount());
        kernel_.init(static_cast<std::int32_t>(defaultFormat->channelCount()), defaultFormat->sampleRate());
        inputBus_.init(defaultFormat, 8);
        inputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input,
                                                              std::vector<std::shared_ptr<AUAudioUnitBus>>{inputBus_.bus});
    }

    void allocateRenderResources() override {
        BRAudioUnit::allocateRenderResources();
        const auto& outFormat = outputBus->format();
        if (!inputBus_.bus || outFormat->channelCount() != inputBus_.bus->format()->channelCount()) {
            setRenderResourcesAllocated(false);
            throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
        }
        inputBus_.allocateRenderResources(maximumFramesToRender());
        kernel_.init(static_cast<std::int32_t>(outFormat->channelCount()), outFormat->sampleRate());
    }

    void deallocateRenderResources() override {
        BRAudioUnit::deallocateRenderResources();
        kernel_.destroy();
        inputBus_.deallocateRenderResources();
    }

    AUInternalRenderBlock internalRenderBlock() override {
        return [this](AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timestamp, AUAudioFrameCount frames,
                      NSInteger, AudioBufferList* out, const AURenderEvent* events,
                      const AURenderPullInputBlock& pull) {
            const AUAudioUnitStatus status = inputBus_.pullInput(flags, timestamp, frames, 0, pull);
            if (status != noErr) return status;
            AudioBufferList* in = inputBus_.mutableAudioBufferList;
            if (out->mNumberBuffers > 0 && !out->mBuffers[0].mData)
                for (UInt32 i = 0; i < out->mNumberBuffers && i < in->mNumberBuffers; ++i)
                    out->mBuffers[i].mData = in->mBuffers[i].mData;
            kernel_.outBufferListPtr = out;
            kernel_.inBufferListPtr = in;
            kernel_.processWithEvents(timestamp, frames, events);
            return AUAudioUnitStatus{noErr};
        };
    }

    bool canProcessInPlace() const override { return true; }
    void start() override { kernel_.started.store(true, std::memory_order_relaxed); }
    void stop() override { kernel_.started.store(false, std::memory_order_relaxed); }
    bool isPlaying() const override { return kernel_.started.load(std::memory_order_relaxed); }

    Kernel& kernel() { return kernel_; }
    const Kernel& kernel() const { return kernel_; }

protected:
    Kernel kernel_;
    BufferedBus inputBus_;
};
