/*
 * Keeps a node's per-bus formats and taps behind one mutex, and reads the last render time without
 * a lock from what the render thread publishes. Tap changes are made under the mutex and reported
 * to the engine once it is released. Attaching and detaching set the engine and renderer links
 * before telling the subclass through rendererChanged.
 */
#include "platform/avfoundation/AVAudioNode.hpp"

#include <cstdio>

#include "platform/avfoundation/AVAudioChannelMapping.hpp"
#include "platform/avfoundation/AVAudioEngine.hpp"
#include "platform/avfoundation/AVAudioRenderPlan.hpp"
#include "platform/foundation/NSException.hpp"

AVAudioNode::AVAudioNode() = default;
AVAudioNode::~AVAudioNode() = default;

std::shared_ptr<AVAudioFormat> AVAudioNode::inputFormat(AVAudioNodeBus bus) const {
    std::lock_guard<std::mutex> lock(formatsMutex_);
    auto it = inputFormats_.find(bus);
    return it != inputFormats_.end() ? it->second : AVAudioFormat::standard(44100, 2);
}

std::shared_ptr<AVAudioFormat> AVAudioNode::outputFormat(AVAudioNodeBus bus) const {
    std::lock_guard<std::mutex> lock(formatsMutex_);
    auto it = outputFormats_.find(bus);
    return it != outputFormats_.end() ? it->second : AVAudioFormat::standard(44100, 2);
}

void AVAudioNode::setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard<std::mutex> lock(formatsMutex_);
    inputFormats_[bus] = std::move(format);
}

void AVAudioNode::setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) {
    std::lock_guard<std::mutex> lock(formatsMutex_);
    outputFormats_[bus] = std::move(format);
}

std::shared_ptr<AVAudioTime> AVAudioNode::lastRenderTime() const {
    auto e = engine();
    if (!e || !e->isRunning() || !rendered_.load(std::memory_order_acquire)) return nullptr;
    double sample;
    std::uint64_t host;
    std::uint32_t before, after;
    // The writer makes the count odd, stores both values, then makes it even again. A read that
    // sees 4 before and 6 after straddled a write, and 5 on both sides fell inside one; either is
    // retried, so sample and host come from the same cycle.
    do {
        before = timeSeq_.load(std::memory_order_acquire);
        sample = timeSample_.load(std::memory_order_relaxed);
        host = timeHost_.load(std::memory_order_relaxed);
        // Keeps the two value loads from moving past the second read of the count.
        std::atomic_thread_fence(std::memory_order_acquire);
        after = timeSeq_.load(std::memory_order_relaxed);
    } while (before != after || (before & 1));
    return AVAudioTime::withHostTime(host, static_cast<std::int64_t>(sample), outputFormat(0)->sampleRate());
}

void AVAudioNode::installTap(AVAudioNodeBus bus, AVAudioFrameCount bufferSize, std::shared_ptr<AVAudioFormat> format,
                             AVAudioNodeTapBlock block) {
    if (bus >= numberOfOutputs()) NSException::raise(NSInvalidArgumentException, "installTap: no such output bus");
    // Resolved before the lock below, because outputFormat takes the same non-recursive mutex and
    // would deadlock under it. A format with zero channels counts as none given.
    if (!format || format->channelCount() == 0) format = outputFormat(bus);
    {
        std::lock_guard<std::mutex> lock(formatsMutex_);
        if (taps_.count(bus)) NSException::raise(NSInvalidArgumentException, "installTap: the bus already has a tap");
        taps_[bus] = std::make_shared<AVAudioNodeTap>(bus, bufferSize, std::move(format), std::move(block));
    }
    if (auto e = engine()) e->graphChanged();
}

void AVAudioNode::removeTap(AVAudioNodeBus bus) {
    {
        std::lock_guard<std::mutex> lock(formatsMutex_);
        auto it = taps_.find(bus);
        if (it == taps_.end()) return;
        // Marked before the erase because the tap is shared, and another holder may keep it alive
        // past this point.
        it->second->markRemoved();
        taps_.erase(it);
    }
    if (auto e = engine()) e->graphChanged();
}

std::string AVAudioNode::describe(const char* className) const {
    char text[96];
    std::snprintf(text, sizeof text, "<%s: %p>", className, static_cast<const void*>(this));
    return text;
}

std::string AVAudioNode::description() const { return describe("AVAudioNode"); }

OSStatus AVAudioNode::renderBus(const AVAudioRenderPull& pull, NSUInteger, const AudioTimeStamp&, AUAudioFrameCount frames,
                                AudioBufferList* out) {
    if (const AudioBufferList* src = pull.source(0)) AVAudioChannelMap(src, out, frames, false);
    else AVAudioSilence(out, frames);
    return noErr;
}

void AVAudioNode::attached(const std::shared_ptr<AVAudioEngine>& engine, AVAudioEngineRenderer* renderer) {
    engine_ = engine;
    renderer_.store(renderer, std::memory_order_release);
    rendererChanged(renderer);
}

void AVAudioNode::detached() {
    engine_.reset();
    renderer_.store(nullptr, std::memory_order_release);
    // A node attached again reports no render time until a cycle has rendered it there.
    rendered_.store(false, std::memory_order_release);
    rendererChanged(nullptr);
}
