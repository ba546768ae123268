#pragma once
// A node of the engine graph. The plain node is a pass-through with one input and one output bus
// (silence when nothing is connected). Formats of a bus are set by the connections made to it.
// A node belongs to at most one engine; `engine()` is null until it is attached.
// `lastRenderTime` is the time of the last cycle that rendered the node, null before any (or
// while its engine is stopped). Taps: see AVAudioNodeTap.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/avfoundation/AVAudioConnectionPoint.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/AVAudioNodeTap.hpp"
#include "platform/avfoundation/AVAudioTime.hpp"

class AVAudioEngine;
class AVAudioEngineRenderer;
class AVAudioRenderPull;

class AVAudioNode : public std::enable_shared_from_this<AVAudioNode> {
    // The last render time, written by the render thread under a sequence count. First, in the
    // cache line of the vtable pointer, which every render reads anyway.
    std::atomic<std::uint32_t> timeSeq_{0};
    std::atomic<bool> rendered_{false};
    std::atomic<double> timeSample_{0};
    std::atomic<std::uint64_t> timeHost_{0};

public:
    AVAudioNode();
    virtual ~AVAudioNode();
    AVAudioNode(const AVAudioNode&) = delete;
    AVAudioNode& operator=(const AVAudioNode&) = delete;

    std::shared_ptr<AVAudioEngine> engine() const { return engine_.lock(); }
    virtual NSUInteger numberOfInputs() const { return 1; }
    virtual NSUInteger numberOfOutputs() const { return 1; }
    virtual std::shared_ptr<AVAudioFormat> inputFormat(AVAudioNodeBus bus) const;
    virtual std::shared_ptr<AVAudioFormat> outputFormat(AVAudioNodeBus bus) const;
    std::shared_ptr<AVAudioTime> lastRenderTime() const;

    // One tap per bus (a second raises NSInvalidArgumentException). A null format means the bus's.
    void installTap(AVAudioNodeBus bus, AVAudioFrameCount bufferSize, std::shared_ptr<AVAudioFormat> format,
                    AVAudioNodeTapBlock block);
    void removeTap(AVAudioNodeBus bus);

    virtual void reset() {}
    // The unit behind the node; null for nodes that are not units.
    virtual std::shared_ptr<AUAudioUnit> auAudioUnit() const { return nullptr; }
    virtual std::string description() const;

    // Engine side.
    virtual OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts,
                               AUAudioFrameCount frames, AudioBufferList* out);
    // One writer (the cycle rendering this node), so plain stores around fences serve: no locked
    // instruction per node per cycle.
    void noteRendered(const AudioTimeStamp& ts) {
        const std::uint32_t seq = timeSeq_.load(std::memory_order_relaxed);
        timeSeq_.store(seq + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        timeSample_.store(ts.mSampleTime, std::memory_order_relaxed);
        timeHost_.store(ts.mHostTime, std::memory_order_relaxed);
        timeSeq_.store(seq + 2, std::memory_order_release);
        if (!rendered_.load(std::memory_order_relaxed)) rendered_.store(true, std::memory_order_release);
    }
    AVAudioEngineRenderer* renderer() const { return renderer_.load(std::memory_order_acquire); }

protected:
    friend class AVAudioEngine;
    // Set by connections; a refused format raises NSException.
    virtual void setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format);
    virtual void setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format);
    // Before the engine renders the node, and after it stops for good; errors are NSError.
    virtual void prepareForRendering(AUAudioFrameCount /*maxFrames*/, bool /*offline*/) {}
    virtual void releaseRenderResources() {}
    // Called when the node joins an engine's renderer or leaves it (null).
    virtual void rendererChanged(AVAudioEngineRenderer*) {}
    virtual bool isPreparedForRendering(AUAudioFrameCount /*maxFrames*/) const { return true; }
    std::string describe(const char* className) const;

    mutable std::mutex formatsMutex_;
    std::map<AVAudioNodeBus, std::shared_ptr<AVAudioFormat>> inputFormats_, outputFormats_;

private:
    void attached(const std::shared_ptr<AVAudioEngine>& engine, AVAudioEngineRenderer* renderer);
    void detached();

    std::weak_ptr<AVAudioEngine> engine_;
    std::atomic<AVAudioEngineRenderer*> renderer_{nullptr};
    std::map<AVAudioNodeBus, std::shared_ptr<AVAudioNodeTap>> taps_;
};
