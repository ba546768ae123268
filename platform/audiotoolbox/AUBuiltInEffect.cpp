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
    prepare(sampleRate_, channels_, maxFrames_);
}

void AUBuiltInEffect::deallocateRenderResources() {
    AUAudioUnit::deallocateRenderResources();
    memory_.clear();
    memory_.shrink_to_fit();
    inputList_.reset();
}

AUInternalRenderBlock AUBuiltInEffect::internalRenderBlock() {
    return [this](AudioUnitRenderActionFlags*, const AudioTimeStamp* ts, AUAudioFrameCount frames, NSInteger,
                  AudioBufferList* out, const AURenderEvent*, const AURenderPullInputBlock& pull) {
        return render(ts, frames, out, pull);
    };
}

AUAudioUnitStatus AUBuiltInEffect::render(const AudioTimeStamp* ts, AUAudioFrameCount frames, AudioBufferList* out,
                                          const AURenderPullInputBlock& pull) {
    if (!pull) return kAudioUnitErr_NoConnection;
    if (frames > maxFrames_ || !inputList_) return kAudioUnitErr_TooManyFramesToProcess;
    float* in[kMaxChannels];
    float* result[kMaxChannels];
    for (UInt32 c = 0; c < channels_; ++c) {
        in[c] = memory_.data() + static_cast<std::size_t>(c) * maxFrames_;
        result[c] = memory_.data() + static_cast<std::size_t>(channels_ + c) * maxFrames_;
        inputList_->mBuffers[c] = {1, frames * static_cast<UInt32>(sizeof(float)), in[c]};
    }
    AudioUnitRenderActionFlags flags = 0;
    const AUAudioUnitStatus status = pull(&flags, ts, frames, 0, inputList_.get());
    if (status != noErr) return status;
    // The pull may point the list at other memory.
    for (UInt32 c = 0; c < channels_; ++c) in[c] = AudioBufferListChannel(inputList_.get(), c);
    if (shouldBypassEffect()) {
        for (UInt32 c = 0; c < channels_; ++c) std::memcpy(result[c], in[c], frames * sizeof(float));
    } else {
        process(in, result, channels_, frames);
    }
    const UInt32 n = std::min(out->mNumberBuffers, channels_);
    for (UInt32 c = 0; c < n; ++c) {
        if (out->mBuffers[c].mData) std::memcpy(out->mBuffers[c].mData, result[c], frames * sizeof(float));
        else out->mBuffers[c].mData = result[c];
        out->mBuffers[c].mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
    }
    return noErr;
}
