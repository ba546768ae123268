#pragma once
// One input of an asset writer: it takes decoded sample buffers and has them encoded to its
// output settings (channels mapped as the engine maps them, rates converted with libsoxr). Appends
// are synchronous, so the input is ready for more data for as long as its writer is writing and
// the input has not been marked finished.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/avfoundation/AVAsset.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/CMSampleBuffer.hpp"
#include "platform/foundation/DispatchQueue.hpp"

class AVAssetWriter;

class AVAssetWriterInput : public std::enable_shared_from_this<AVAssetWriterInput> {
public:
    AVAssetWriterInput(std::string mediaType, std::optional<AVAudioSettings> outputSettings);
    static std::shared_ptr<AVAssetWriterInput> create(std::string mediaType,
                                                      std::optional<AVAudioSettings> outputSettings);

    const std::string& mediaType() const { return mediaType_; }
    const std::optional<AVAudioSettings>& outputSettings() const { return outputSettings_; }

    bool isReadyForMoreMediaData() const;
    // False when the writer is not writing or the data cannot be encoded (the writer then fails).
    bool append(const CMSampleBufferRef& sampleBuffer);
    void markAsFinished();
    bool isFinished() const;
    // Calls `block` on `queue` while the input is ready for more data, until it is marked finished
    // or its writer stops writing; the queue and the block are released then.
    void requestMediaDataWhenReady(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);

private:
    friend class AVAssetWriter;
    void pump(const std::shared_ptr<DispatchQueue>& queue, const std::shared_ptr<std::function<void()>>& block);

    std::string mediaType_;
    std::optional<AVAudioSettings> outputSettings_;
    mutable std::mutex mutex_;
    std::weak_ptr<AVAssetWriter> writer_;
    bool finished_ = false;
};
