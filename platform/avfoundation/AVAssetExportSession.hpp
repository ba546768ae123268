#pragma once
// Exports a time range of an asset's audio to a new file, on the platform's asset queue, and calls
// the completion handler there once the export has ended.
// Presets:
// - AVAssetExportPresetAppleM4A: decodes and encodes AAC (the source's rate when AAC takes it,
//   else 44100 Hz; the source's channels, at most 8; 64 kbit/s per channel, at most 256) into an
//   Apple M4A file; the output file type must be AVFileTypeAppleM4A.
// - AVAssetExportPresetPassthrough: keeps the data as it is. PCM goes into a WAVE, AIFF or CAF
//   file with its own depth and kind (the byte order the container needs), cut to the frame;
//   compressed data is copied packet by packet into an M4A or MP4, cut to whole packets.
// A session exists only for an asset with audio and a known preset. The export fails (status
// failed, an error in AVFoundationErrorDomain) without an output URL or file type, when a file is
// already at the output URL, when the preset cannot produce the file type from this asset, or when
// the file cannot be written; a failed export leaves no output file.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/avfoundation/AVAsset.hpp"

inline const std::string AVAssetExportPresetAppleM4A = "AVAssetExportPresetAppleM4A";
inline const std::string AVAssetExportPresetPassthrough = "AVAssetExportPresetPassthrough";

enum class AVAssetExportSessionStatus : int {
    unknown = 0,
    waiting = 1,
    exporting = 2,
    completed = 3,
    failed = 4,
    cancelled = 5,
};

class AVAssetExportSession : public std::enable_shared_from_this<AVAssetExportSession> {
public:
    // Null when the preset is not known or the asset has no audio.
    static std::shared_ptr<AVAssetExportSession> create(std::shared_ptr<AVAsset> asset, const std::string& presetName);
    AVAssetExportSession(std::shared_ptr<AVAsset> asset, std::string presetName);

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    const std::string& presetName() const { return presetName_; }
    std::optional<URL> outputURL() const;
    void setOutputURL(std::optional<URL> url);
    std::optional<AVFileType> outputFileType() const;
    void setOutputFileType(std::optional<AVFileType> fileType);
    // The whole asset unless set.
    CMTimeRange timeRange() const;
    void setTimeRange(CMTimeRange range);

    // Once per session; a second call does nothing.
    void exportAsynchronously(std::function<void()> completionHandler);
    // Before the export has run: it ends as cancelled without writing.
    void cancelExport();
    AVAssetExportSessionStatus status() const;
    std::optional<NSError> error() const;

private:
    void run();
    void exportFile(const URL& url, AudioFileTypeID container);

    std::shared_ptr<AVAsset> asset_;
    std::string presetName_;
    mutable std::mutex mutex_;
    std::optional<URL> outputURL_;
    std::optional<AVFileType> outputFileType_;
    CMTimeRange timeRange_ = kCMTimeRangeAll;
    AVAssetExportSessionStatus status_ = AVAssetExportSessionStatus::unknown;
    std::optional<NSError> error_;
};
