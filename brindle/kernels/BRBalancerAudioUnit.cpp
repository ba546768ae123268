/*
 * Evens out one audio stream against another: each render pulls the signal and then the
 * comparator, and runs one sp_bal module per channel over the pair. Allocation checks the three
 * channel counts, sizes both input buffers and rebuilds the modules, so it has to succeed before
 * rendering can produce sound. The started flag is the state shared between the control and render
 * threads; while it is off, the signal is copied and the modules are not run.
 */
#include "brindle/kernels/BRBalancerAudioUnit.hpp"

#include <algorithm>
#include <cstring>

#include "brindle/internals/AUParameterExt.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/soundpipe/sp_bal.hpp"

BRBalancerAudioUnit::BRBalancerAudioUnit(const AudioComponentDescription& desc,
                                         AudioComponentInstantiationOptions options)
    : BRAudioUnit(desc, options) {
    signal_.init(defaultFormat, defaultFormat->channelCount());
    comparator_.init(defaultFormat, defaultFormat->channelCount());
    // The order fixes the bus numbers: render() pulls the signal from bus 0 and the comparator
    // from bus 1.
    inputBusArray = std::make_shared<AUAudioUnitBusArray>(
        this, AUAudioUnitBusType::Input, std::vector<std::shared_ptr<AUAudioUnitBus>>{signal_.bus, comparator_.bus});
    setParameterTree(AUParameterTreeExt::treeWithChildren({}));
}

BRBalancerAudioUnit::~BRBalancerAudioUnit() { releaseModules(); }

void BRBalancerAudioUnit::releaseModules() {
    for (auto*& b : balances_) sp_bal_destroy(&b);
    balances_.clear();
    if (sp_) sp_destroy(&sp_);
}

void BRBalancerAudioUnit::allocateRenderResources() {
    BRAudioUnit::allocateRenderResources();
    // Every output channel reads one signal and one comparator channel, so neither may have fewer.
    const AVAudioChannelCount channels = outputBus->format()->channelCount();
    // With a stereo output the signal must have exactly 2 channels, while a comparator may have 2
    // or 4 but not 1.
    if (!signal_.bus || !comparator_.bus || signal_.bus->format()->channelCount() != channels ||
        comparator_.bus->format()->channelCount() < channels) {
        // The base class has already allocated by now, so the flag is cleared before throwing;
        // otherwise isSetUp() could report a refused unit as ready.
        setRenderResourcesAllocated(false);
        throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
    }
    signal_.allocateRenderResources(maximumFramesToRender());
    comparator_.allocateRenderResources(maximumFramesToRender());
    // Allocating again without a deallocation in between would otherwise leak the earlier modules.
    releaseModules();
    const auto& format = outputBus->format();
    sp_create(&sp_);
    sp_->sr = static_cast<int>(format->sampleRate());
    sp_->nchan = static_cast<int>(format->channelCount());
    balances_.assign(format->channelCount(), nullptr);
    for (auto*& b : balances_) {
        sp_bal_create(&b);
        sp_bal_init(sp_, b);
    }
}

void BRBalancerAudioUnit::deallocateRenderResources() {
    BRAudioUnit::deallocateRenderResources();
    signal_.deallocateRenderResources();
    comparator_.deallocateRenderResources();
    releaseModules();
}

AUInternalRenderBlock BRBalancerAudioUnit::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
        return render(ts, frames, out, pull);
    };
}

AUAudioUnitStatus BRBalancerAudioUnit::render(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount,
                                              AudioBufferList* out, const AURenderPullInputBlock& pull) {
    // The buffers hold maxFrames per channel, so a longer request is turned down before anything
    // is pulled into them.
    if (frameCount > signal_.maxFrames) return kAudioUnitErr_TooManyFramesToProcess;
    AudioUnitRenderActionFlags flags = 0;
    AUAudioUnitStatus status = signal_.pullInput(&flags, timestamp, frameCount, 0, pull);
    if (status != noErr) return status;
    flags = 0;
    // A failed comparator pull does not fail the render; it only selects the silent comparator
    // below.
    const bool haveComparator = comparator_.pullInput(&flags, timestamp, frameCount, 1, pull) == noErr;
    signal_.prepareOutputBufferList(out, frameCount, false);

    const UInt32 channels = std::min({out->mNumberBuffers, signal_.audioBufferList->mNumberBuffers,
                                      static_cast<UInt32>(balances_.size())});
    // Read once, so all channels of this cycle take the same path even if stop() arrives midway.
    const bool started = started_.load(std::memory_order_relaxed);
    for (UInt32 c = 0; c < channels; ++c) {
        float* sig = AudioBufferListChannel(signal_.mutableAudioBufferList, c);
        float* comp = haveComparator ? AudioBufferListChannel(comparator_.mutableAudioBufferList, c) : nullptr;
        float* o = AudioBufferListChannel(out, c);
        if (!started) {
            if (o != sig) std::memmove(o, sig, frameCount * sizeof(float));
            continue;
        }
        float silence = 0.0f;
        for (AUAudioFrameCount i = 0; i < frameCount; ++i) {
            // The output may share memory with the signal, so the sample is written only after the
            // module has read its input.
            float result = 0.0f;
            sp_bal_compute(sp_, balances_[c], sig + i, comp ? comp + i : &silence, &result);
            o[i] = result;
        }
    }
    return noErr;
}
