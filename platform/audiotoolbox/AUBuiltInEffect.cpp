#include "platform/audiotoolbox/AUBuiltInEffect.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/audiotoolbox/AUDelay.hpp"
#include "platform/audiotoolbox/AUDistortion.hpp"
#include "platform/audiotoolbox/AUDynamicsProcessor.hpp"
#include "platform/audiotoolbox/AUFilterUnit.hpp"
#include "platform/audiotoolbox/AUPeakLimiter.hpp"
#include "platform/audiotoolbox/AUReverb.hpp"
#include "platform/audiotoolbox/AUReverb2.hpp"
#include "platform/audiotoolbox/AUTimePitch.hpp"
#include "platform/audiotoolbox/AUVarispeed.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"

namespace {
template <class T>
void registerUnit(OSType subtype, const char* name) {
    AUAudioUnit::registerSubclass<T>({kAudioUnitType_Effect, subtype, kAudioUnitManufacturer_Apple, 0, 0},
                                     std::string("Apple: ") + name, 1);
}
}  // namespace

void AUBuiltInEffect::registerAll() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerUnit<AUPeakLimiter>(AUPeakLimiter::kSubType, "AUPeakLimiter");
        registerUnit<AUDynamicsProcessor>(AUDynamicsProcessor::kSubType, "AUDynamicsProcessor");
        registerUnit<AUDelay>(AUDelay::kSubType, "AUDelay");
        registerUnit<AUReverb>(AUReverb::kSubType, "AUReverb");
        registerUnit<AUReverb2>(AUReverb2::kSubType, "AUReverb2");
        registerUnit<AUDistortion>(AUDistortion::kSubType, "AUDistortion");
        registerUnit<AUTimePitch>(AUTimePitch::kSubType, "AUNewTimePitch");
        registerUnit<AUVarispeed>(AUVarispeed::kSubType, "AUVarispeed");
        registerUnit<AULowPassFilter>(AULowPassFilter::kSubType, "AULowpass");
        registerUnit<AUHighPassFilter>(AUHighPassFilter::kSubType, "AUHighpass");
        registerUnit<AUBandPassFilter>(AUBandPassFilter::kSubType, "AUBandpass");
        registerUnit<AULowShelfFilter>(AULowShelfFilter::kSubType, "AULowShelf");
        registerUnit<AUHighShelfFilter>(AUHighShelfFilter::kSubType, "AUHighShelf");
        registerUnit<AUParametricEQ>(AUParametricEQ::kSubType, "AUParametricEQ");
    });
}

AUBuiltInEffect::AUBuiltInEffect(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                                 std::vector<AUBuiltInParameter> parameters)
    : AUAudioUnit(desc, options), parameters_(std::move(parameters)) {
    auto format = AVAudioFormat::standard(44100, 2);
    inputs_ = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Input,
                                                    std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(format)});
    outputs_ = std::make_shared<AUAudioUnitBusArray>(
        this, AUAudioUnitBusType::Output, std::vector<std::shared_ptr<AUAudioUnitBus>>{AUAudioUnitBus::create(format)});
    std::vector<std::shared_ptr<AUParameterNode>> children;
    for (std::size_t i = 0; i < parameters_.size() && i < kMaxParameters; ++i) {
        const auto& p = parameters_[i];
        values_[i].store(p.defaultValue, std::memory_order_relaxed);
        const AudioUnitParameterOptions flags =
            kAudioUnitParameterFlag_IsReadable | (p.readOnly ? kAudioUnitParameterFlag_MeterReadOnly
                                                             : kAudioUnitParameterFlag_IsWritable);
        children.push_back(AUParameterTree::createParameter(p.identifier, p.name, p.id, p.minValue, p.maxValue, p.unit,
                                                            std::nullopt, flags, std::nullopt, std::nullopt));
    }
    auto tree = AUParameterTree::createTree(std::move(children));
    tree->setImplementorValueObserver([this](AUParameter* p, AUValue v) { setValueForID(p->address(), v); });
    tree->setImplementorValueProvider([this](AUParameter* p) { return valueForID(p->address()); });
    setParameterTree(tree);
}

AUBuiltInEffect::~AUBuiltInEffect() = default;

std::size_t AUBuiltInEffect::indexOf(AudioUnitParameterID id) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].id == id) return i;
    return parameters_.size();
}

float AUBuiltInEffect::valueForID(AudioUnitParameterID id) const {
    const std::size_t i = indexOf(id);
    return i < parameters_.size() ? value(i) : 0.0f;
}

void AUBuiltInEffect::setValueForID(AudioUnitParameterID id, float v) {
    const std::size_t i = indexOf(id);
    if (i >= parameters_.size() || parameters_[i].readOnly) return;
    const auto& p = parameters_[i];
    if (!(v >= p.minValue)) v = p.minValue;  // NaN too
    if (v > p.maxValue) v = p.maxValue;
    values_[i].store(v, std::memory_order_relaxed);
}

void AUBuiltInEffect::allocateRenderResources() {
    AUAudioUnit::allocateRenderResources();
    const auto& format = (*outputs_)[0]->format();
    channels_ = std::min<UInt32>(format->channelCount(), kMaxChannels);
    maxFrames_ = maximumFramesToRender();
    sampleRate_ = format->sampleRate();
    memory_.assign(static_cast<std::size_t>(channels_) * maxFrames_ * 2, 0.0f);
    inputList_ = AudioBufferListCreate(channels_);
    historyFrames_ = static_cast<std::size_t>(maxFrames_) + 8;
    history_.assign(static_cast<std::size_t>(channels_) * historyFrames_, 0.0f);
    available_ = 1;  // one silent frame before the first, for the interpolator
    position_ = 1;
    varying_ = false;
    prepare(sampleRate_, channels_, maxFrames_);
}

void AUBuiltInEffect::deallocateRenderResources() {
    AUAudioUnit::deallocateRenderResources();
    memory_.clear();
    memory_.shrink_to_fit();
    history_.clear();
    history_.shrink_to_fit();
    inputList_.reset();
}

AUAudioUnitStatus AUBuiltInEffect::readAtRate(const AudioTimeStamp* ts, AUAudioFrameCount frames, double rate,
                                              float* const* in, const AURenderPullInputBlock& pull) {
    if (!varying_) {
        inputTime_ = ts ? ts->mSampleTime : 0;
        varying_ = true;
    }
    for (AUAudioFrameCount i = 0; i < frames; ++i) {
        auto k = static_cast<std::size_t>(position_);
        while (k + 2 >= available_) {
            // Keep the frame before the read position; pull the next chunk behind what is left.
            const std::size_t drop = k - 1;
            for (UInt32 c = 0; c < channels_; ++c) {
                float* h = history_.data() + c * historyFrames_;
                std::memmove(h, h + drop, (available_ - drop) * sizeof(float));
            }
            available_ -= drop;
            position_ -= static_cast<double>(drop);
            k -= drop;
            const auto n = static_cast<AUAudioFrameCount>(std::min<std::size_t>(maxFrames_, historyFrames_ - available_));
            for (UInt32 c = 0; c < channels_; ++c)
                inputList_->mBuffers[c] = {1, n * static_cast<UInt32>(sizeof(float)),
                                           history_.data() + c * historyFrames_ + available_};
            AudioTimeStamp at = ts ? *ts : AudioTimeStamp{};
            at.mSampleTime = inputTime_;
            inputTime_ += n;
            AudioUnitRenderActionFlags flags = 0;
            const AUAudioUnitStatus status = pull(&flags, &at, n, 0, inputList_.get());
            if (status != noErr) return status;
            for (UInt32 c = 0; c < channels_; ++c) {
                float* to = history_.data() + c * historyFrames_ + available_;
                const float* from = AudioBufferListChannel(inputList_.get(), c);
                if (from != to) std::memcpy(to, from, n * sizeof(float));
            }
            available_ += n;
        }
        const auto t = static_cast<float>(position_ - static_cast<double>(k));
        for (UInt32 c = 0; c < channels_; ++c) {
            const float* h = history_.data() + c * historyFrames_ + k;
            // Cubic Hermite through the four frames around the read position.
            const float y0 = h[-1], y1 = h[0], y2 = h[1], y3 = h[2];
            const float a = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
            const float b = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
            const float d = 0.5f * (y2 - y0);
            in[c][i] = ((a * t + b) * t + d) * t + y1;
        }
        position_ += rate;
    }
    return noErr;
}

void AUBuiltInEffect::applyEvent(const AURenderEvent& e) {
    // The family has no ramps: a ramped change lands on its target at the event's frame.
    if (e.head.eventType == AURenderEventParameter || e.head.eventType == AURenderEventParameterRamp)
        setValueForID(static_cast<AudioUnitParameterID>(e.parameter.parameterAddress), e.parameter.value);
}

AUInternalRenderBlock AUBuiltInEffect::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent* events, const AURenderPullInputBlock& pull) {
        return render(ts, frames, out, events, pull);
    };
}

AUAudioUnitStatus AUBuiltInEffect::render(const AudioTimeStamp* ts, AUAudioFrameCount frames, AudioBufferList* out,
                                          const AURenderEvent* events, const AURenderPullInputBlock& pull) {
    if (!pull) return kAudioUnitErr_NoConnection;
    if (frames > maxFrames_ || !inputList_) return kAudioUnitErr_TooManyFramesToProcess;
    float* in[kMaxChannels];
    float* result[kMaxChannels];
    for (UInt32 c = 0; c < channels_; ++c) {
        in[c] = memory_.data() + static_cast<std::size_t>(c) * maxFrames_;
        result[c] = memory_.data() + static_cast<std::size_t>(channels_ + c) * maxFrames_;
        inputList_->mBuffers[c] = {1, frames * static_cast<UInt32>(sizeof(float)), in[c]};
    }
    const double rate = shouldBypassEffect() ? 1.0 : inputRate();
    if (rate != 1.0 || varying_) {
        const AUAudioUnitStatus status = readAtRate(ts, frames, rate, in, pull);
        if (status != noErr) return status;
    } else {
        AudioUnitRenderActionFlags flags = 0;
        const AUAudioUnitStatus status = pull(&flags, ts, frames, 0, inputList_.get());
        if (status != noErr) return status;
        // The pull may point the list at other memory.
        for (UInt32 c = 0; c < channels_; ++c) in[c] = AudioBufferListChannel(inputList_.get(), c);
    }
    if (shouldBypassEffect()) {
        for (UInt32 c = 0; c < channels_; ++c) std::memcpy(result[c], in[c], frames * sizeof(float));
    } else {
        // A scheduled change takes effect at its own frame: the cycle is processed in pieces
        // that end at the events, so the same change sounds the same in any split of cycles.
        const auto start = static_cast<AUEventSampleTime>(ts ? ts->mSampleTime : 0);
        const float* pieceIn[kMaxChannels];
        float* pieceOut[kMaxChannels];
        for (AUAudioFrameCount done = 0; done < frames;) {
            for (; events && events->head.eventSampleTime <= start + done; events = events->head.next) applyEvent(*events);
            const AUAudioFrameCount end =
                events ? static_cast<AUAudioFrameCount>(std::min<AUEventSampleTime>(frames, events->head.eventSampleTime - start))
                       : frames;
            for (UInt32 c = 0; c < channels_; ++c) pieceIn[c] = in[c] + done, pieceOut[c] = result[c] + done;
            process(pieceIn, pieceOut, channels_, end - done);
            done = end;
        }
    }
    for (; events; events = events->head.next) applyEvent(*events);
    const UInt32 n = std::min(out->mNumberBuffers, channels_);
    for (UInt32 c = 0; c < n; ++c) {
        if (out->mBuffers[c].mData) std::memcpy(out->mBuffers[c].mData, result[c], frames * sizeof(float));
        else out->mBuffers[c].mData = result[c];
        out->mBuffers[c].mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
    }
    return noErr;
}
