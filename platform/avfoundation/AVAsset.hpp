#pragma once
// Assets: a media file by URL and its tracks. Only audio is known here: an asset has one audio
// track when the file holds audio that the platform decodes (see ExtAudioFileDecoder), none
// otherwise. The file is probed once, on the first question asked of the asset.
// Also the pieces the reader, writer and export share: file types, the error domain and codes,
// and the platform queue on which writers finish and exports run and report.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/avfoundation/CMTime.hpp"
#include "platform/foundation/DispatchQueue.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/URL.hpp"

inline const std::string AVMediaTypeAudio = "soun";

using AVFileType = std::string;
inline const AVFileType AVFileTypeAppleM4A = "com.apple.m4a-audio";
inline const AVFileType AVFileTypeMPEG4 = "public.mpeg-4";
inline const AVFileType AVFileTypeAIFF = "public.aiff-audio";
inline const AVFileType AVFileTypeCoreAudioFormat = "com.apple.coreaudio-format";
inline const AVFileType AVFileTypeWAVE = "com.microsoft.waveform-audio";

inline const std::string AVFoundationErrorDomain = "AVFoundationErrorDomain";
constexpr std::int64_t AVErrorUnknown = -11800;
constexpr std::int64_t AVErrorExportFailed = -11820;
constexpr std::int64_t AVErrorDecodeFailed = -11821;
constexpr std::int64_t AVErrorFileAlreadyExists = -11823;
constexpr std::int64_t AVErrorFileFormatNotRecognized = -11828;
constexpr std::int64_t AVErrorEncoderNotFound = -11834;

// An error of the domain above with a description; `cause`, when given, under NSUnderlyingErrorKey.
NSError AVAssetMakeError(std::int64_t code, const std::string& description,
                         const std::optional<NSError>& cause = std::nullopt);
// The container of a file type; nothing for a type that cannot be written.
std::optional<AudioFileTypeID> AVAssetAudioFileType(const AVFileType& fileType);
// The one serial platform queue for writer completions and exports.
DispatchQueue& AVAssetWorkQueue();

class AVAsset;

class AVAssetTrack {
public:
    AVAssetTrack(const URL& url, std::int32_t trackID, const AudioStreamBasicDescription& format, std::int64_t frames);

    const std::string& mediaType() const { return AVMediaTypeAudio; }
    std::int32_t trackID() const { return trackID_; }
    const URL& url() const { return url_; }
    // The stream as stored (compressed data has 0 bits per channel).
    const AudioStreamBasicDescription& streamDescription() const { return format_; }
    CMTimeScale naturalTimeScale() const { return static_cast<CMTimeScale>(format_.mSampleRate); }
    CMTimeRange timeRange() const;

private:
    URL url_;
    std::int32_t trackID_;
    AudioStreamBasicDescription format_;
    std::int64_t frames_;
};

class AVAsset {
public:
    explicit AVAsset(URL url) : url_(std::move(url)) {}
    virtual ~AVAsset() = default;
    AVAsset(const AVAsset&) = delete;
    AVAsset& operator=(const AVAsset&) = delete;

    // An asset over a file URL (the platform's URL asset).
    static std::shared_ptr<AVAsset> assetWithURL(const URL& url);

    const URL& url() const { return url_; }
    std::vector<std::shared_ptr<AVAssetTrack>> tracks() const;
    std::vector<std::shared_ptr<AVAssetTrack>> tracksWithMediaType(const std::string& mediaType) const;
    CMTime duration() const;
    // True when the file could be opened as media.
    bool isReadable() const;
    // Why it could not, when it could not.
    std::optional<NSError> loadError() const;

private:
    void load() const;

    URL url_;
    mutable std::once_flag loaded_;
    mutable std::shared_ptr<AVAssetTrack> track_;
    mutable std::optional<NSError> loadError_;
};
