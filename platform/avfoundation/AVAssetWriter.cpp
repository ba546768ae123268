/*
 * Encodes appended sample buffers into a new audio file. A writer takes its input, startWriting
 * checks the settings and creates the encoder, startSessionAtSourceTime lets appends through, and
 * finishWriting queues the final flush. Buffers arrive through the input, are mapped to the target
 * channels, resampled if their rate differs, and written. One mutex guards the status, the
 * encoder, the resampler and the scratch vectors, and is held for the whole of an append.
 */
#include "platform/avfoundation/AVAssetWriter.hpp"

#include <algorithm>

#include "platform/audiotoolbox/ExtAudioFileSamples.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/NSException.hpp"

namespace {
// Used in both directions by targetFormat: linear PCM needs one of these containers, and AAC is
// refused in them.
bool isPCMContainer(AudioFileTypeID type) {
    return type == kAudioFileWAVEType || type == kAudioFileAIFFType || type == kAudioFileCAFType;
}

// The stream the settings ask for in this container; nothing when they cannot be written there.
std::optional<AudioStreamBasicDescription> targetFormat(const AVAudioSettings& settings, AudioFileTypeID container) {
    const auto id = AVAudioSettingNumber(settings, AVFormatIDKey);
    if (!id) return std::nullopt;
    if (static_cast<AudioFormatID>(*id) == kAudioFormatLinearPCM) {
        if (!isPCMContainer(container)) return std::nullopt;
        auto format = AVAudioFormat::fromSettings(settings);
        if (!format) return std::nullopt;
        return format->streamDescription();
    }
    if (static_cast<AudioFormatID>(*id) == kAudioFormatMPEG4AAC) {
        if (isPCMContainer(container)) return std::nullopt;
        const auto rate = AVAudioSettingNumber(settings, AVSampleRateKey);
        const auto channels = AVAudioSettingNumber(settings, AVNumberOfChannelsKey);
        // Written as negated comparisons so that NaN is refused too. A channel count of 0.5 or 65
        // fails, while 2.5 passes and is cut to 2 below.
        if (!rate || !channels || !(*rate > 0) || !(*channels >= 1 && *channels <= 64)) return std::nullopt;
        AudioStreamBasicDescription d;
        d.mSampleRate = *rate;
        d.mFormatID = kAudioFormatMPEG4AAC;
        d.mChannelsPerFrame = static_cast<std::uint32_t>(*channels);
        return d;
    }
    return std::nullopt;
}
}  // namespace

std::shared_ptr<AVAssetWriter> AVAssetWriter::create(const URL& outputURL, const AVFileType& fileType) {
    auto container = AVAssetAudioFileType(fileType);
    if (!container) throw AVAssetMakeError(AVErrorUnknown, "The file type \"" + fileType + "\" cannot be written");
    return std::make_shared<AVAssetWriter>(outputURL, fileType, *container);
}

AVAssetWriter::AVAssetWriter(const URL& outputURL, const AVFileType& fileType, AudioFileTypeID container)
    : outputURL_(outputURL), fileType_(fileType), container_(container) {}

AVAssetWriter::~AVAssetWriter() = default;

std::vector<std::shared_ptr<AVAssetWriterInput>> AVAssetWriter::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

bool AVAssetWriter::canAddInput(const std::shared_ptr<AVAssetWriterInput>& input) const {
    std::lock_guard lock(mutex_);
    // Settings are required here because startWriting dereferences them unchecked. The empty list
    // limits a writer to one input, and the weak pointer keeps an input from serving two live
    // writers.
    return input && input->mediaType() == AVMediaTypeAudio && input->outputSettings() && inputs_.empty() &&
           status_ == AVAssetWriterStatus::unknown && input->writer_.expired();
}

void AVAssetWriter::addInput(const std::shared_ptr<AVAssetWriterInput>& input) {
    if (!canAddInput(input)) throw NSException("NSInvalidArgumentException", "cannot add this input to the writer");
    std::lock_guard lock(mutex_);
    inputs_.push_back(input);
    // Lock order is writer first, then input. The input's own methods release their mutex before
    // they call the writer, so the two orders cannot block each other.
    std::lock_guard inputLock(input->mutex_);
    input->writer_ = weak_from_this();
}

void AVAssetWriter::failLocked(NSError error) {
    // The caller must hold mutex_. Failure is final: with the encoder gone and the status changed,
    // later appends return false and startWriting cannot be tried again.
    status_ = AVAssetWriterStatus::failed;
    error_ = std::move(error);
    encoder_.reset();
    resampler_.reset();
}

bool AVAssetWriter::startWriting() {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatus::unknown) return false;
    if (inputs_.empty()) {
        failLocked(AVAssetMakeError(AVErrorUnknown, "The writer has no input"));
        return false;
    }
    const auto target = targetFormat(*inputs_[0]->outputSettings(), container_);
    if (!target) {
        failLocked(AVAssetMakeError(AVErrorEncoderNotFound, "Cannot Encode Media"));
        return false;
    }
    // Checked before the encoder is created, so a file already at the URL is left as it was.
    if (FileManager::defaultManager().fileExists(outputURL_.path())) {
        failLocked(AVAssetMakeError(AVErrorFileAlreadyExists, "Cannot Save"));
        return false;
    }
    // A missing bit rate counts as 128000, and the value is then held between 8000 and 512000: a
    // request for 1000000 gives 512000.
    const auto bitRate = AVAudioSettingNumber(*inputs_[0]->outputSettings(), AVEncoderBitRateKey).value_or(128000);
    try {
        encoder_ = ExtAudioFileEncoder::create(outputURL_, container_, *target,
                                               static_cast<std::uint32_t>(std::clamp(bitRate, 8000.0, 512000.0)));
        // Set only once create has returned, so that cancelWriting removes nothing but a file this
        // writer made.
        createdFile_ = true;
    } catch (const NSError& e) {
        const bool refused = e.code() == 0x666D743F;  // 'fmt?': the encoder does not take the settings
        failLocked(AVAssetMakeError(refused ? AVErrorEncoderNotFound : AVErrorUnknown,
                                    refused ? "Cannot Encode Media" : "Cannot Save", e));
        return false;
    }
    status_ = AVAssetWriterStatus::writing;
    return true;
}

void AVAssetWriter::startSessionAtSourceTime(CMTime) {
    std::lock_guard lock(mutex_);
    // Has no effect before startWriting, so the session has to be started after it; until then
    // append returns false.
    if (status_ == AVAssetWriterStatus::writing) sessionStarted_ = true;
}

bool AVAssetWriter::append(const CMSampleBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatus::writing || !sessionStarted_ || !encoder_) return false;
    const auto& target = encoder_->fileFormat();
    const std::uint32_t outCh = target.mChannelsPerFrame;
    const auto frames = static_cast<std::size_t>(buffer.numSamples());
    try {
        // Channels are mapped before the rate is converted, so the resampler runs at the output
        // channel count. 1024 stereo frames going to mono fill 1024 values.
        mapped_.resize(frames * outCh);
        ExtAudioFileMapChannels(buffer.data(), buffer.channelCount(), mapped_.data(), outCh, frames);
        if (buffer.sampleRate() != target.mSampleRate) {
            // The resampler is kept from one buffer to the next while their rate stays the same;
            // what it still holds after the last buffer is flushed in complete.
            if (!resampler_ || resamplerRate_ != buffer.sampleRate()) {
                resampler_ = std::make_unique<ExtAudioFileResampler>(buffer.sampleRate(), target.mSampleRate, outCh);
                resamplerRate_ = buffer.sampleRate();
            }
            resampled_.clear();
            resampler_->process(mapped_.data(), frames, resampled_);
            // The encoder takes frames, so the sample count is divided by the channels: 2048
            // values in stereo are 1024 frames.
            encoder_->write(resampled_.data(), resampled_.size() / outCh);
        } else {
            encoder_->write(mapped_.data(), frames);
        }
    } catch (const NSError& e) {
        failLocked(AVAssetMakeError(AVErrorUnknown, "Cannot Save", e));
        return false;
    }
    return true;
}

void AVAssetWriter::complete() {
    std::lock_guard lock(mutex_);
    // A cancel or a failed append may have come between finishWriting and this job; that state and
    // its error are then kept.
    if (status_ != AVAssetWriterStatus::writing) return;
    try {
        if (resampler_) {
            resampled_.clear();
            resampler_->flush(resampled_);
            encoder_->write(resampled_.data(), resampled_.size() / encoder_->fileFormat().mChannelsPerFrame);
        }
        // The flushed tail has to be written before this call. The status becomes completed only
        // after it returns, so an NSError from either step ends in failed.
        encoder_->finish();
        encoder_.reset();
        resampler_.reset();
        status_ = AVAssetWriterStatus::completed;
    } catch (const NSError& e) {
        failLocked(AVAssetMakeError(AVErrorUnknown, "Cannot Save", e));
    }
}

void AVAssetWriter::finishWriting(std::function<void()> completionHandler) {
    // Inputs are marked on the calling thread, before the job is queued, so appends begun after
    // this are refused. The list is a copy, so the writer's mutex is not held while each input
    // locks its own.
    for (auto& input : inputs()) input->markAsFinished();
    auto self = shared_from_this();
    AVAssetWorkQueue().async([self, handler = std::move(completionHandler)] {
        // The captured self keeps the writer alive until the handler has run. The mutex is free
        // again by then, so the handler can read the status, which it must do, as it is called
        // after failure and cancellation too.
        self->complete();
        if (handler) handler();
    });
}

void AVAssetWriter::cancelWriting() {
    std::unique_lock lock(mutex_);
    if (status_ != AVAssetWriterStatus::unknown && status_ != AVAssetWriterStatus::writing) return;
    status_ = AVAssetWriterStatus::cancelled;
    encoder_.reset();
    resampler_.reset();
    // Copied under the lock, which is then released so that the file system work does not hold up
    // other callers. The encoder is destroyed before its file is removed.
    const bool remove = createdFile_;
    lock.unlock();
    if (remove) {
        try {
            // A failed removal is ignored, and the writer stays cancelled either way.
            FileManager::defaultManager().removeItem(outputURL_.path());
        } catch (const NSError&) {
        }
    }
}

AVAssetWriterStatus AVAssetWriter::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<NSError> AVAssetWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}
