/*
 * Answers questions about a media file from a single probe of it. The queries go through load(),
 * which opens the file with the decoder once and leaves behind either a track or an error; they
 * then read only that result. The error builder, the file type table and the work queue serve the
 * exporting side as well.
 */
#include "platform/avfoundation/AVAsset.hpp"

#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"
#include "platform/avfoundation/AVURLAsset.hpp"

NSError AVAssetMakeError(std::int64_t code, const std::string& description, const std::optional<NSError>& cause) {
    NSUserInfo info{{NSLocalizedDescriptionKey, description}};
    if (cause) {
        // The cause's own failure reason is lifted to the top level, so a caller can read it
        // without unwrapping the underlying error.
        info[NSUnderlyingErrorKey] = *cause;
        if (auto reason = cause->localizedFailureReason()) info[NSLocalizedFailureReasonErrorKey] = *reason;
    }
    return NSError(AVFoundationErrorDomain, code, std::move(info));
}

std::optional<AudioFileTypeID> AVAssetAudioFileType(const AVFileType& fileType) {
    if (fileType == AVFileTypeAppleM4A) return kAudioFileM4AType;
    if (fileType == AVFileTypeMPEG4) return kAudioFileMPEG4Type;
    if (fileType == AVFileTypeAIFF) return kAudioFileAIFFType;
    if (fileType == AVFileTypeCoreAudioFormat) return kAudioFileCAFType;
    if (fileType == AVFileTypeWAVE) return kAudioFileWAVEType;
    return std::nullopt;
}

DispatchQueue& AVAssetWorkQueue() {
    // Never torn down: exports may still be reporting while the program exits.
    static DispatchQueue* queue = new DispatchQueue("AVAssetWorkQueue");
    return *queue;
}

AVAssetTrack::AVAssetTrack(const URL& url, std::int32_t trackID, const AudioStreamBasicDescription& format,
                           std::int64_t frames)
    : url_(url), trackID_(trackID), format_(format), frames_(frames) {}

CMTimeRange AVAssetTrack::timeRange() const {
    // The sample rate doubles as the time scale, so the length is counted in frames: 66150 frames
    // at 44100 make 1.5 seconds.
    return CMTimeRange{kCMTimeZero, CMTimeMake(frames_, naturalTimeScale())};
}

std::shared_ptr<AVAsset> AVAsset::assetWithURL(const URL& url) { return std::make_shared<AVURLAsset>(url); }

void AVAsset::load() const {
    // The error is caught inside the lambda because an exception leaving call_once would leave the
    // flag unset, and the next query would probe the file again.
    std::call_once(loaded_, [this] {
        try {
            auto decoder = ExtAudioFileDecoder::open(url_);
            track_ = std::make_shared<AVAssetTrack>(url_, 1, decoder->fileFormat(), decoder->length());
        } catch (const NSError& e) {
            loadError_ = e;
        }
    });
}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracks() const {
    load();
    if (!track_) return {};
    return {track_};
}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracksWithMediaType(const std::string& mediaType) const {
    return mediaType == AVMediaTypeAudio ? tracks() : std::vector<std::shared_ptr<AVAssetTrack>>{};
}

CMTime AVAsset::duration() const {
    load();
    return track_ ? CMTimeRangeGetEnd(track_->timeRange()) : kCMTimeZero;
}

bool AVAsset::isReadable() const {
    load();
    return track_ != nullptr;
}

std::optional<NSError> AVAsset::loadError() const {
    load();
    return loadError_;
}
