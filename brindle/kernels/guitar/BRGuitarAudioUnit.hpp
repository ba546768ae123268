#pragma once
// What the two guitar-processor units share, on the older unit base: the kernel held by value, an
// input bus of the default format (at most 8 channels) and a tree of the kernel's parameters,
// each at its default and handed to the kernel. After render resources are allocated, changes
// made through the tree reach the kernel as ramps (BRAudioUnit's observer).
//
// Allocation refuses input and output busses of different channel counts with -10875 (failed
// initialisation), and leaves the unit unallocated. The render block pulls the input (its status
// is returned when it fails), renders in place when the host gives no output memory, and hands
// the kernel both lists and the cycle's events.
#include <memory>
#include <vector>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/kernels/guitar/BRGuitarDSPKernel.hpp"
#include "platform/foundation/NSError.hpp"

template <class Kernel>
class BRGuitarAudioUnit : public BRAudioUnit {
public:
    explicit BRGuitarAudioUnit(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options = 0)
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
        std::vector<std::shared_ptr<AUParameterNode>> children;
        const auto& table = kernel_.parameters();
        for (std::size_t address = 0; address < table.size(); ++address) {
            const BRGuitarParameter& p = table[address];
            auto parameter = AUParameterExt::parameterWithIdentifier(p.identifier, p.displayName, address, p.minimum,
                                                                     p.maximum, p.unit);
            parameter->setValue(p.defaultValue);
            kernel_.setParameter(address, p.defaultValue);
            children.push_back(std::move(parameter));
        }
        auto tree = AUParameterTreeExt::treeWithChildren(std::move(children));
        tree->setImplementorValueObserver([this](AUParameter* p, AUValue v) { kernel_.setParameter(p->address(), v); });
        tree->setImplementorValueProvider([this](AUParameter* p) { return kernel_.getParameter(p->address()); });
        setParameterTree(tree);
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
        kernel_.reset();
    }

    void deallocateRenderResources() override {
        BRAudioUnit::deallocateRenderResources();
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
    void setShouldBypassEffect(bool bypass) override {
        AUAudioUnit::setShouldBypassEffect(bypass);
        kernel_.started.store(!bypass, std::memory_order_relaxed);
    }
    bool isPlaying() const override { return kernel_.isStarted(); }
    bool isSetUp() const override { return kernel_.resetted.load(std::memory_order_relaxed); }

    Kernel& kernel() { return kernel_; }
    const Kernel& kernel() const { return kernel_; }
    static const char* parameterIdentifier(std::size_t address) { return Kernel::kParameters[address].identifier; }

protected:
    Kernel kernel_;
    BufferedBus inputBus_;
};
