/*
 * Runs one export from a source file to a new file and records how it ended.
 * exportAsynchronously() queues run(), which copies the output settings, checks them and hands
 * over to exportFile(); that picks encoding, PCM rewriting or packet copying from the preset, the
 * source and the container. Failures travel as thrown NSErrors up to run(), which removes a
 * partial file and stores the error. The mutex guards status, error and settings; it is not
 * recursive, so run() releases it before exportFile(), which locks it again through timeRange().
 */
#include "platform/avfoundation/AVAssetExportSession.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"
#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/audiotoolbox/ExtAudioFileResampler.hpp"
#include "platform/audiotoolbox/ExtAudioFileSamples.hpp"
#include "platform/foundation/FileManager.hpp"

namespace {
// Frames handled per pass, which bounds the buffers whatever the file's length: 4096 stereo frames
// take 64 KiB as doubles.
constexpr std::size_t kChunkFrames = 4096;

bool isPCMContainer(AudioFileTypeID type) {
    return type == kAudioFileWAVEType || type == kAudioFileAIFFType || type == kAudioFileCAFType;
}

// Failures raised here share one description, so the text that tells them apart goes into the
// failure reason, replacing the one AVAssetMakeError() may have taken from the cause.
[[noreturn]] void exportFailed(const std::string& reason, const std::optional<NSError>& cause = std::nullopt) {
    NSError e = AVAssetMakeError(AVErrorExportFailed, "Operation Stopped", cause);
    NSUserInfo info = e.userInfo();
    info[NSLocalizedFailureReasonErrorKey] = reason;
    throw NSError(e.domain(), e.code(), std::move(info));
}

// A rate the AAC encoder takes: the source's when it is one, else 44100.
double aacRate(double rate) {
    static const double rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates) ? rate : 44100.0;
}

// Frames [start, end) of the decoder into the encoder, through a rate converter when they differ.
void transcode(ExtAudioFileDecoder& decoder, std::int64_t start, std::int64_t end, ExtAudioFileEncoder& encoder) {
    const std::uint32_t inCh = decoder.channelCount();
    const std::uint32_t outCh = encoder.fileFormat().mChannelsPerFrame;
    std::unique_ptr<ExtAudioFileResampler> resampler;
    // The converter is made for the output's channel count because the channels are mapped before
    // the rate is changed.
    if (decoder.sampleRate() != encoder.fileFormat().mSampleRate)
        resampler = std::make_unique<ExtAudioFileResampler>(decoder.sampleRate(), encoder.fileFormat().mSampleRate, outCh);
    decoder.skip(start);
    std::vector<double> in(kChunkFrames * inCh), mapped, out;
    std::int64_t left = end - start;
    while (left > 0) {
        const std::size_t got = decoder.read(in.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kChunkFrames)));
        if (got == 0) break;
        left -= static_cast<std::int64_t>(got);
        mapped.resize(got * outCh);
        ExtAudioFileMapChannels(in.data(), inCh, mapped.data(), outCh, got);
        if (resampler) {
            out.clear();
            resampler->process(mapped.data(), got, out);
            encoder.write(out.data(), out.size() / outCh);
        } else {
            encoder.write(mapped.data(), got);
        }
    }
    // The converter can hold back frames between calls; without the flush the end of the range
    // would be missing.
    if (resampler) {
        out.clear();
        resampler->flush(out);
        encoder.write(out.data(), out.size() / outCh);
    }
    encoder.finish();
}

}  // namespace

std::shared_ptr<AVAssetExportSession> AVAssetExportSession::create(std::shared_ptr<AVAsset> asset,
                                                                   const std::string& presetName) {
    if (!asset || (presetName != AVAssetExportPresetAppleM4A && presetName != AVAssetExportPresetPassthrough))
        return nullptr;
    if (asset->tracksWithMediaType(AVMediaTypeAudio).empty()) return nullptr;
    return std::make_shared<AVAssetExportSession>(std::move(asset), presetName);
}

AVAssetExportSession::AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName)
    : asset_(std::move(asset)), presetName_(std::move(presetName)) {}

std::optional<URL> AVAssetExportSession::outputURL() const {
    std::lock_guard lock(mutex_);
    return outputURL_;
}

void AVAssetExportSession::setOutputURL(std::optional<URL> url) {
    std::lock_guard lock(mutex_);
    outputURL_ = std::move(url);
}

std::optional<AVFileType> AVAssetExportSession::outputFileType() const {
    std::lock_guard lock(mutex_);
    return outputFileType_;
}

void AVAssetExportSession::setOutputFileType(std::optional<AVFileType> fileType) {
    std::lock_guard lock(mutex_);
    outputFileType_ = std::move(fileType);
}

CMTimeRange AVAssetExportSession::timeRange() const {
    std::lock_guard lock(mutex_);
    return timeRange_;
}

void AVAssetExportSession::setTimeRange(CMTimeRange range) {
    std::lock_guard lock(mutex_);
    timeRange_ = range;
}

AVAssetExportSessionStatus AVAssetExportSession::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::optional<NSError> AVAssetExportSession::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void AVAssetExportSession::cancelExport() {
    std::lock_guard lock(mutex_);
    // Once run() has set exporting, a cancel has no effect, as nothing in the transcoding loop
    // looks at the status.
    if (status_ == AVAssetExportSessionStatus::unknown || status_ == AVAssetExportSessionStatus::waiting)
        status_ = AVAssetExportSessionStatus::cancelled;
}

void AVAssetExportSession::exportAsynchronously(std::function<void()> completionHandler) {
    {
        std::lock_guard lock(mutex_);
        // A cancelled session is still queued, so its handler is called although run() returns at
        // once. In the remaining states the call ends here and its handler is dropped.
        if (status_ == AVAssetExportSessionStatus::unknown) {
            status_ = AVAssetExportSessionStatus::waiting;
        } else if (status_ != AVAssetExportSessionStatus::cancelled) {
            return;
        }
    }
    // The queued block owns a share of the session, so the caller may let go of it before the
    // export ends.
    auto self = shared_from_this();
    AVAssetWorkQueue().async([self, handler = std::move(completionHandler)] {
        self->run();
        if (handler) handler();
    });
}

void AVAssetExportSession::run() {
    std::optional<URL> url;
    std::optional<AVFileType> type;
    {
        std::lock_guard lock(mutex_);
        if (status_ == AVAssetExportSessionStatus::cancelled) return;
        status_ = AVAssetExportSessionStatus::exporting;
        url = outputURL_;
        type = outputFileType_;
    }
    bool created = false;
    try {
        if (!url) exportFailed("no output URL");
        const auto container = type ? AVAssetAudioFileType(*type) : std::nullopt;
        if (!container) exportFailed("no output file type that can be written");
        if (FileManager::defaultManager().fileExists(url->path()))
            throw AVAssetMakeError(AVErrorFileAlreadyExists, "Cannot Save");
        // Set only after the check that the path is free, so that the cleanup does not delete a
        // file found there before the export, and ahead of exportFile(), which can throw with the
        // file half written.
        created = true;
        exportFile(*url, *container);
        std::lock_guard lock(mutex_);
        status_ = AVAssetExportSessionStatus::completed;
    } catch (const NSError& e) {
        if (created) {
            // The partial file is removed before the failed status is published. An error from the
            // removal is swallowed so that the export's own error is the one stored.
            try {
                if (FileManager::defaultManager().fileExists(url->path()))
                    FileManager::defaultManager().removeItem(url->path());
            } catch (const NSError&) {
            }
        }
        std::lock_guard lock(mutex_);
        status_ = AVAssetExportSessionStatus::failed;
        // Callers see one error domain only; an error from elsewhere is wrapped and stays
        // reachable as the cause.
        error_ = e.domain() == AVFoundationErrorDomain ? e : AVAssetMakeError(AVErrorExportFailed, "Operation Stopped", e);
    }
}

void AVAssetExportSession::exportFile(const URL& url, AudioFileTypeID container) {
    auto decoder = ExtAudioFileDecoder::open(asset_->url());
    const double rate = decoder->sampleRate();
    const std::int64_t length = decoder->length();
    const CMTimeRange range = timeRange();
    // Times are rounded to the nearest frame and held within the file: 1.5 s at 44100 Hz is frame
    // 66150, but becomes 44100 in a file of one second. An undefined time counts as the start, an
    // infinite one as the end.
    auto frameAt = [&](CMTime t) {
        const double seconds = CMTimeGetSeconds(t);
        if (std::isnan(seconds)) return std::int64_t{0};
        if (std::isinf(seconds)) return length;
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::llround(seconds * rate)), 0, length);
    };
    const std::int64_t start = frameAt(range.start);
    // A range that ends before it starts becomes empty instead of giving a negative frame count.
    const std::int64_t end = std::max(start, frameAt(CMTimeRangeGetEnd(range)));

    if (presetName_ == AVAssetExportPresetAppleM4A) {
        if (container != kAudioFileM4AType) exportFailed("the preset writes Apple M4A files only");
        AudioStreamBasicDescription target;
        target.mFormatID = kAudioFormatMPEG4AAC;
        target.mSampleRate = aacRate(rate);
        target.mChannelsPerFrame = std::min<std::uint32_t>(decoder->channelCount(), 8);
        // Mono gets 64000 bit/s and stereo 128000; the cap is reached at four channels.
        const std::uint32_t bitRate = std::min<std::uint32_t>(64000 * target.mChannelsPerFrame, 256000);
        try {
            auto encoder = ExtAudioFileEncoder::create(url, container, target, bitRate);
            transcode(*decoder, start, end, *encoder);
        } catch (const NSError& e) {
            exportFailed("the audio cannot be encoded", e);
        }
        return;
    }
    if (!decoder->isCompressed() && isPCMContainer(container)) {
        try {
            auto encoder = ExtAudioFileEncoder::create(url, container, decoder->fileFormat());
            transcode(*decoder, start, end, *encoder);
        } catch (const NSError& e) {
            exportFailed("the audio cannot be written into this file type", e);
        }
        return;
    }
    if (decoder->isCompressed() && !isPCMContainer(container)) {
        // The packets are copied from the URL, and the decoder has already given its length and
        // rate, so it is released first.
        decoder.reset();
        try {
            ExtAudioFileCopyPackets(asset_->url(), url, container, start, end);
        } catch (const NSError& e) {
            exportFailed("this data cannot be passed through into the file type", e);
        }
        return;
    }
    // What arrives here is compressed data bound for a PCM container, or PCM bound for M4A or MP4.
    exportFailed("this data cannot be passed through into the file type");
}
