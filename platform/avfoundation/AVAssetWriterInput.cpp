/*
 * Passes sample buffers on to the writer it was added to, and can call a client's block repeatedly
 * on a queue while more data is wanted. The writer is held weakly, so an input that was never
 * added, or whose writer is gone, is not ready and refuses appends. Its mutex guards only the
 * finished flag and that pointer.
 */
#include "platform/avfoundation/AVAssetWriterInput.hpp"

#include "platform/avfoundation/AVAssetWriter.hpp"

AVAssetWriterInput::AVAssetWriterInput(std::string mediaType, std::optional<AVAudioSettings> outputSettings)
    : mediaType_(std::move(mediaType)), outputSettings_(std::move(outputSettings)) {}

std::shared_ptr<AVAssetWriterInput> AVAssetWriterInput::create(std::string mediaType,
                                                               std::optional<AVAudioSettings> outputSettings) {
    return std::make_shared<AVAssetWriterInput>(std::move(mediaType), std::move(outputSettings));
}

bool AVAssetWriterInput::isReadyForMoreMediaData() const {
    std::shared_ptr<AVAssetWriter> writer;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return false;
        // The strong reference outlives this scope, but the mutex does not: addInput locks the
        // writer before the input, and asking the writer while holding this lock would reverse
        // that order.
        writer = writer_.lock();
    }
    return writer && writer->status() == AVAssetWriterStatus::writing;
}

bool AVAssetWriterInput::append(const CMSampleBufferRef& sampleBuffer) {
    std::shared_ptr<AVAssetWriter> writer;
    {
        std::lock_guard lock(mutex_);
        if (finished_ || !sampleBuffer) return false;
        writer = writer_.lock();
    }
    return writer && writer->append(*sampleBuffer);
}

void AVAssetWriterInput::markAsFinished() {
    std::lock_guard lock(mutex_);
    finished_ = true;
}

bool AVAssetWriterInput::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void AVAssetWriterInput::requestMediaDataWhenReady(std::shared_ptr<DispatchQueue> queue, std::function<void()> block) {
    if (!queue || !block) return;
    auto self = shared_from_this();
    // Shared so that each repost copies a pointer and the same function object is called every
    // time, keeping its state.
    auto shared = std::make_shared<std::function<void()>>(std::move(block));
    queue->async([self, queue, shared] { self->pump(queue, shared); });
}

void AVAssetWriterInput::pump(const std::shared_ptr<DispatchQueue>& queue,
                              const std::shared_ptr<std::function<void()>>& block) {
    // Checked again because the input may have been finished while this job waited. Returning
    // without a repost ends the loop for good, so writing must have started before the first job
    // runs.
    if (!isReadyForMoreMediaData()) return;
    (*block)();
    // Other blocks on the queue get their turn between two calls.
    if (isReadyForMoreMediaData()) {
        auto self = shared_from_this();
        queue->async([self, queue, block] { self->pump(queue, block); });
    }
}
