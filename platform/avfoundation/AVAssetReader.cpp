/*
 * Decodes an asset's audio on the caller's thread, one buffer for each request. Adding an output
 * binds it to the reader, starting the reader gives the output a decoder, and copying then pulls
 * frames until null. An output holds its reader weakly and reports the end or a failure through
 * setFinished. The reader's mutex guards its status, error and output list.
 */
#include "platform/avfoundation/AVAssetReader.hpp"

#include <algorithm>

#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"
#include "platform/foundation/NSException.hpp"

AVAssetReaderTrackOutput::AVAssetReaderTrackOutput(std::shared_ptr<AVAssetTrack> track,
                                                   std::optional<AVAudioSettings> outputSettings)
    : track_(std::move(track)), outputSettings_(std::move(outputSettings)) {}

AVAssetReaderTrackOutput::~AVAssetReaderTrackOutput() = default;

std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::create(
    std::shared_ptr<AVAssetTrack> track, std::optional<AVAudioSettings> outputSettings) {
    return std::make_shared<AVAssetReaderTrackOutput>(std::move(track), std::move(outputSettings));
}

bool AVAssetReaderTrackOutput::attach(const std::shared_ptr<AVAssetReader>& reader) {
    // The reference is weak, so an output bound to a live reader is refused, while one whose
    // reader is gone can be attached again.
    if (!reader_.expired() || outputSettings_ || !track_) return false;
    if (!(track_->url() == reader->asset()->url())) return false;
    reader_ = reader;
    return true;
}

void AVAssetReaderTrackOutput::start() {
    // An NSError thrown here travels up to startReading, which turns it into the failed status.
    decoder_ = ExtAudioFileDecoder::open(track_->url());
    position_ = 0;
}

CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer() {
    auto reader = reader_.lock();
    // The decoder is dropped at the end and on an error, so later calls stop here; after a cancel
    // it is the status that stops them.
    if (!reader || reader->status() != AVAssetReaderStatus::reading || !decoder_) return nullptr;
    const std::uint32_t channels = decoder_->channelCount();
    std::vector<double> samples(static_cast<std::size_t>(kFramesPerBuffer) * channels);
    std::size_t got = 0;
    try {
        got = decoder_->read(samples.data(), kFramesPerBuffer);
    } catch (const NSError& e) {
        decoder_.reset();
        reader->setFinished(AVAssetReaderStatus::failed,
                            AVAssetMakeError(AVErrorDecodeFailed, "Cannot Decode", e));
        return nullptr;
    }
    if (got == 0) {
        decoder_.reset();
        reader->setFinished(AVAssetReaderStatus::completed, std::nullopt);
        return nullptr;
    }
    // The decoder counts frames, the vector counts samples: 1000 frames of stereo cut the 8192
    // values down to 2000.
    samples.resize(got * channels);
    const auto rate = decoder_->sampleRate();
    // The time stamp is that of the buffer's first frame, so position_ moves on only afterwards.
    // At 44100 Hz the second full buffer starts at 4096/44100, about 0.093 s.
    auto buffer = std::make_shared<CMSampleBuffer>(rate, channels,
                                                   CMTimeMake(position_, static_cast<CMTimeScale>(rate)),
                                                   std::move(samples));
    position_ += static_cast<std::int64_t>(got);
    return buffer;
}

std::shared_ptr<AVAssetReader> AVAssetReader::create(std::shared_ptr<AVAsset> asset) {
    if (!asset) throw AVAssetMakeError(AVErrorUnknown, "The operation could not be completed");
    if (!asset->isReadable())
        throw AVAssetMakeError(AVErrorFileFormatNotRecognized, "Cannot Open", asset->loadError());
    return std::make_shared<AVAssetReader>(std::move(asset));
}

std::vector<std::shared_ptr<AVAssetReaderOutput>> AVAssetReader::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

bool AVAssetReader::canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const {
    std::lock_guard lock(mutex_);
    if (!output || status_ != AVAssetReaderStatus::unknown) return false;
    if (std::find(outputs_.begin(), outputs_.end(), output) != outputs_.end()) return false;
    auto track = std::dynamic_pointer_cast<AVAssetReaderTrackOutput>(output);
    // Tracks are matched by URL, not by object, so a track taken from another asset of the same
    // file passes.
    return track && !track->outputSettings() && track->track() && track->track()->url() == asset_->url();
}

void AVAssetReader::addOutput(const std::shared_ptr<AVAssetReaderOutput>& output) {
    // Both calls come before the lock because canAddOutput takes the same mutex, which is not
    // recursive.
    if (!canAddOutput(output) || !output->attach(shared_from_this()))
        throw NSException("NSInvalidArgumentException", "cannot add this output to the reader");
    std::lock_guard lock(mutex_);
    outputs_.push_back(output);
}

bool AVAssetReader::startReading() {
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs;
    {
        std::lock_guard lock(mutex_);
        if (status_ != AVAssetReaderStatus::unknown) return false;
        outputs = outputs_;
        // Set before the outputs start, since setFinished ignores a reader that is not reading and
        // a failed start would go unrecorded. The outputs are started from a copy, outside the
        // lock that setFinished needs.
        status_ = AVAssetReaderStatus::reading;
    }
    try {
        for (auto& output : outputs) output->start();
    } catch (const NSError& e) {
        setFinished(AVAssetReaderStatus::failed, AVAssetMakeError(AVErrorFileFormatNotRecognized, "Cannot Open", e));
        return false;
    }
    return true;
}

void AVAssetReader::cancelReading() {
    std::lock_guard lock(mutex_);
    if (status_ == AVAssetReaderStatus::unknown || status_ == AVAssetReaderStatus::reading)
        status_ = AVAssetReaderStatus::cancelled;
}

AVAssetReaderStatus AVAssetReader::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<NSError> AVAssetReader::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void AVAssetReader::setFinished(AVAssetReaderStatus status, std::optional<NSError> error) {
    std::lock_guard lock(mutex_);
    // The first final state wins: a cancel that arrives while a buffer is being decoded is not
    // overwritten by completed or failed.
    if (status_ != AVAssetReaderStatus::reading) return;
    status_ = status;
    error_ = std::move(error);
}
