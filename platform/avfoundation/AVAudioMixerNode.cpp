#include "platform/avfoundation/AVAudioMixerNode.hpp"

#include <algorithm>

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"
#include "platform/foundation/NSException.hpp"

AVAudioNodeBus AVAudioMixerNode::nextAvailableInputBus() const {
    auto e = engine();
    NSUInteger n = numberOfInputs();
    if (!e) return 0;
    for (NSUInteger b = 0; b < n; ++b)
        if (!e->inputConnectionPoint(std::const_pointer_cast<AVAudioNode>(shared_from_this()), b)) return b;
    return n;
}

void AVAudioMixerNode::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    if (bus >= kMaximumInputs) NSException::raise(NSInvalidArgumentException, "mixer input bus out of range");
    AVAudioNode::setInputFormat(bus, std::move(format));
    if (bus >= inputs_.load()) inputs_.store(bus + 1);
}

void AVAudioMixerNode::prepareForRendering(AUAudioFrameCount maxFrames, bool) {
    auto out = outputFormat(0);
    const NSUInteger n = numberOfInputs();
    std::vector<std::shared_ptr<BusConverter>> next(n);
    bool changed = converters_.size() != n;
    for (NSUInteger b = 0; b < n; ++b) {
        auto in = inputFormat(b);
        std::shared_ptr<BusConverter> kept = b < converters_.size() ? converters_[b] : nullptr;
        if (in && out && in->sampleRate() != out->sampleRate() && in->channelCount() > 0) {
            const std::uint32_t channels = in->channelCount();
            const auto& c = kept ? kept->converter : nullptr;
            if (c && c->inputRate() == in->sampleRate() && c->outputRate() == out->sampleRate() &&
                c->channels() == channels && c->maximumOutputFrames() >= maxFrames) {
                next[b] = kept;
                continue;
            }
            auto bc = std::make_shared<BusConverter>();
            bc->converter = std::make_shared<AVAudioRateConverter>(in->sampleRate(), out->sampleRate(), channels,
                                                                   std::min<AUAudioFrameCount>(256, maxFrames), maxFrames);
            bc->out.assign(channels, std::vector<float>(maxFrames, 0.0f));
            bc->outList = AudioBufferListCreate(channels);
            bc->inList = AudioBufferListCreate(channels);
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                bc->outPointers.push_back(bc->out[ch].data());
                bc->outList->mBuffers[ch] = {1, maxFrames * 4u, bc->out[ch].data()};
            }
            next[b] = std::move(bc);
        }
        changed = changed || next[b] != kept;
    }
    if (!changed) return;
    converters_ = next;
    auto published = std::make_unique<Converters>();
    published->used = next.size();
    while (published->used > 0 && !next[published->used - 1]) --published->used;
    published->byBus = std::move(next);
    const bool converting = published->used > 0;
    if (!converting) converting_.store(false, std::memory_order_release);
    published_.publish(std::move(published));
    if (converting) converting_.store(true, std::memory_order_release);
}

bool AVAudioMixerNode::convertsInput(AVAudioNodeBus bus) const {
    return bus < converters_.size() && converters_[bus] != nullptr;
}

namespace {
// Every input mixed as it comes, each rendered one ahead of its mix, so that the walk to the next
// source's memory runs while the processor is still adding this one. One input at unity gain is
// its own mix: the output points at the input's memory, which holds its samples until the input's
// next render, instead of copying them.
OSStatus mixDirect(const AVAudioRenderPull& pull, NSUInteger n, AUAudioFrameCount frames, AudioBufferList* out,
                   const float* g, float all, bool unity) {
    const AudioBufferList* src = n > 0 ? pull.source(0) : nullptr;
    if (n == 1 && unity && src && src->mNumberBuffers == out->mNumberBuffers) {
        for (UInt32 c = 0; c < out->mNumberBuffers; ++c) out->mBuffers[c].mData = src->mBuffers[c].mData;
        return noErr;
    }
    // Until an input is mixed out holds the last cycle: the first input writes it whole.
    bool cleared = false;
    for (NSUInteger b = 0; b < n; ++b) {
        const AudioBufferList* next = b + 1 < n ? pull.source(b + 1) : nullptr;
        if (src) {
            if (cleared) AVAudioChannelMap(src, out, frames, true, g, all);
            else AVAudioChannelMapOntoSilence(src, out, frames, g, all);
            cleared = true;
        }
        src = next;
    }
    if (!cleared) AVAudioSilence(out, frames);
    return noErr;
}

// The same where mixers are folded in front of inputs: their gains join the mixer's own, an input
// at no gain at all adds nothing, and where one input alone sounds at unity gain it is the mix.
OSStatus mixFolded(const AVAudioRenderPull& pull, NSUInteger n, AUAudioFrameCount frames, AudioBufferList* out,
                   const float* g, float all) {
    const UInt32 channels = out->mNumberBuffers;
    const float own[2] = {g ? g[0] : all, g ? g[1] : all};
    struct Input {
        const AudioBufferList* list = nullptr;
        float gains[2];
        bool scaled = false;
    };
    Input at, next;
    if (n > 0) at.list = pull.source(0, channels, at.gains, at.scaled);
    bool cleared = false;
    const AudioBufferList* alone = nullptr;  // the one input so far, at unity gain, not yet mixed
    for (NSUInteger b = 0; b < n; ++b) {
        next.list = b + 1 < n ? pull.source(b + 1, channels, next.gains, next.scaled) : nullptr;
        if (const AudioBufferList* src = at.list) {
            float gains[2] = {own[0], own[1]};
            if (at.scaled) gains[0] *= at.gains[0], gains[1] *= at.gains[1];
            if (gains[0] == 0.0f && gains[1] == 0.0f) {
            } else if (!cleared && !alone && gains[0] == 1.0f && gains[1] == 1.0f && src->mNumberBuffers == channels) {
                alone = src;
            } else {
                if (alone) AVAudioChannelMapOntoSilence(alone, out, frames), alone = nullptr, cleared = true;
                if (cleared) AVAudioChannelMap(src, out, frames, true, g ? gains : nullptr, gains[0]);
                else AVAudioChannelMapOntoSilence(src, out, frames, g ? gains : nullptr, gains[0]);
                cleared = true;
            }
        }
        at = next;
    }
    if (alone) {
        for (UInt32 c = 0; c < channels; ++c) out->mBuffers[c].mData = alone->mBuffers[c].mData;
        return noErr;
    }
    if (!cleared) AVAudioSilence(out, frames);
    return noErr;
}
}  // namespace

OSStatus AVAudioMixerNode::renderBus(const AVAudioRenderPull& pull, NSUInteger, const AudioTimeStamp& ts,
                                     AUAudioFrameCount frames, AudioBufferList* out) {
    // Until an input is mixed out holds the last cycle: the first direct input writes it whole.
    bool cleared = false;
    const NSUInteger n = numberOfInputs();
    const float volume = outputVolume();
    const float p = pan();
    float gains[2] = {volume, volume};
    const bool stereo = out->mNumberBuffers == 2;
    if (stereo) {
        if (p > 0) gains[0] *= 1.0f - p;
        if (p < 0) gains[1] *= 1.0f + p;
    }
    // Per-channel gains for the stereo case; the volume on every channel otherwise.
    const float* g = stereo ? gains : nullptr;
    const bool converting = converting_.load(std::memory_order_acquire);
    if (!converting) {
        if (pull.folds()) return mixFolded(pull, n, frames, out, g, volume);
        return mixDirect(pull, n, frames, out, g, volume, volume == 1.0f && (!stereo || p == 0.0f));
    }
    const Converters* converters = published_.begin();
    const NSUInteger converted = converters ? converters->used : 0;  // inputs from here on mix directly
    auto converterOf = [&](NSUInteger b) -> BusConverter* {
        BusConverter* bc = b < converted ? converters->byBus[b].get() : nullptr;
        return bc && frames <= bc->converter->maximumOutputFrames() ? bc : nullptr;
    };
    // A direct input renders one ahead of its mix, so that the walk to the next source's memory
    // runs while the processor is still adding this one.
    const AudioBufferList* ahead = nullptr;
    bool haveAhead = false;
    for (NSUInteger b = 0; b < n; ++b) {
        BusConverter* bc = converterOf(b);
        if (!bc) {
            const AudioBufferList* src = haveAhead ? ahead : pull.source(b);
            haveAhead = b + 1 < n && !converterOf(b + 1);
            if (haveAhead) ahead = pull.source(b + 1);
            if (src && cleared) AVAudioChannelMap(src, out, frames, true, g, volume);
            else if (src) AVAudioChannelMapOntoSilence(src, out, frames, g, volume);
            cleared |= src != nullptr;
            continue;
        }
        haveAhead = false;
        if (!cleared) AVAudioSilence(out, frames);
        cleared = true;
        AVAudioRateConverter& c = *bc->converter;
        if (!bc->started) {
            bc->inputTime = ts.mSampleTime * c.inputRate() / c.outputRate();
            bc->started = true;
        }
        AudioTimeStamp at = ts;
        bool connected = true;
        c.render(bc->outPointers.data(), frames, [&](float* const* into, std::uint32_t chunk) {
            for (std::uint32_t ch = 0; ch < c.channels(); ++ch) bc->inList->mBuffers[ch] = {1, chunk * 4u, into[ch]};
            at.mSampleTime = bc->inputTime;
            bc->inputTime += chunk;
            if (pull.pullInput(b, chunk, at, bc->inList.get()) != noErr) {
                connected = false;
                for (std::uint32_t ch = 0; ch < c.channels(); ++ch) std::fill(into[ch], into[ch] + chunk, 0.0f);
            }
        });
        for (std::uint32_t ch = 0; ch < c.channels(); ++ch) bc->outList->mBuffers[ch].mDataByteSize = frames * 4u;
        if (connected) AVAudioChannelMap(bc->outList.get(), out, frames, true, g, volume);
    }
    if (converting) published_.end();
    if (!cleared) AVAudioSilence(out, frames);
    return noErr;
}
