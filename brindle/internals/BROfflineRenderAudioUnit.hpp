#pragma once
// A pass-through unit that can render its input faster than real time. It keeps the pull-input
// block of its first live cycle; on request it pulls the upstream graph itself, in chunks of at
// most 1024 frames (and never more than its buffers hold), into a buffer. While such a render
// runs, it holds a lock the live render only tries, so the live output is silent meanwhile and
// the render thread never waits.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

class BROfflineRenderAudioUnit : public BRAudioUnit {
public:
    static inline const std::string ErrorDomain = "BROfflineRenderAudioUnit";
    static constexpr AUAudioFrameCount kChunkFrames = 1024;

    explicit BROfflineRenderAudioUnit(const AudioComponentDescription& componentDescription,
                                      AudioComponentInstantiationOptions options = 0);

    void createParameters() override;
    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    // The consumer takes one chunk; returning false (with an error) ends the render.
    using RenderConsumer =
        std::function<bool(const AudioBufferList* bufferList, AUAudioFrameCount frames, std::optional<NSError>* error)>;
    bool render(AUAudioFrameCount frames, const AURenderPullInputBlock& pullInputBlock, const RenderConsumer& consumer,
                std::optional<NSError>* error);
    std::shared_ptr<AVAudioPCMBuffer> renderToBuffer(double seconds, std::optional<NSError>* error);
    // The cached pull block; waits up to four buffer durations for the first live cycle.
    std::optional<AURenderPullInputBlock> getPullInputBlock(std::optional<NSError>* error);

    std::shared_ptr<AVAudioFormat> defaultFileFormat() const;
    static bool outError(std::optional<NSError>* out, const std::string& domain, std::int32_t code,
                         const std::string& description);
    static bool checkDuration(double seconds, std::optional<NSError>* error);

    bool internalRenderEnabled() const { return internalRenderEnabled_.load(std::memory_order_relaxed); }
    void setInternalRenderEnabled(bool enabled) { internalRenderEnabled_.store(enabled, std::memory_order_relaxed); }

private:
    AUAudioUnitStatus renderLive(const AudioTimeStamp* timestamp, AUAudioFrameCount frameCount, AudioBufferList* out,
                                 const AURenderPullInputBlock& pull);
    void outputSilence(AudioBufferList* out, AUAudioFrameCount frameCount);

    BufferedBus _inputBus;
    std::shared_ptr<AVAudioPCMBuffer> silentBuffer;
    AURenderPullInputBlock renderPull;
    std::atomic<bool> renderPullSet_{false};
    std::mutex renderLock;
    std::atomic<bool> internalRenderEnabled_{true};
};
