#pragma once
// A pass-through unit that can render its input faster than real time. It keeps the pull-input
// block of its first live cycle; on request it pulls the upstream graph itself, in chunks of at
// most 1024 frames (and never more than its buffers hold), into a buffer. While such a render
// runs, it holds a lock the live render only tries, so the live output is silent meanwhile and
// the render thread never waits. A render to a file writes a temporary file beside the target and
// renames it over the target only once it is complete, so a failed or cancelled render leaves no
// file and an existing one untouched.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/URL.hpp"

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

    // Called with the fraction done at least every quarter second of rendering and once at the
    // end with 1; returning false cancels the render, which then fails with "Render cancelled".
    using RenderProgress = std::function<bool(double fraction)>;
    static constexpr double kProgressInterval = 0.2;

    // The consumer takes one chunk; returning false (with an error) ends the render.
    using RenderConsumer =
        std::function<bool(const AudioBufferList* bufferList, AUAudioFrameCount frames, std::optional<NSError>* error)>;
    bool render(AUAudioFrameCount frames, const AURenderPullInputBlock& pullInputBlock, const RenderConsumer& consumer,
                std::optional<NSError>* error, const RenderProgress& progress = nullptr);

    // Without settings, "m4a"/"mp4" (any case) get AAC at the unit's channel count and rate,
    // everything else the framework format's settings, interleaved.
    bool renderToFile(const URL& url, double seconds, const std::optional<AVAudioSettings>& settings,
                      std::optional<NSError>* error, const RenderProgress& progress = nullptr);
    std::shared_ptr<AVAudioPCMBuffer> renderToBuffer(double seconds, std::optional<NSError>* error,
                                                     const RenderProgress& progress = nullptr);
    AVAudioSettings fileSettings(const URL& url) const;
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
