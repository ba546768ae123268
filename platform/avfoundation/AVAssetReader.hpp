#pragma once
// Reads an asset's audio track as decoded sample buffers (see CMSampleBuffer). The reader is made
// for an asset the platform can open; outputs are added before reading starts; when the last
// buffer has been handed out the status becomes completed, and a decoding failure makes it failed
// with the error.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/avfoundation/AVAsset.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/CMSampleBuffer.hpp"

class ExtAudioFileDecoder;

enum class AVAssetReaderStatus : int { unknown = 0, reading = 1, completed = 2, failed = 3, cancelled = 4 };

class AVAssetReader;

class AVAssetReaderOutput {
public:
    virtual ~AVAssetReaderOutput() = default;
    virtual const std::string& mediaType() const = 0;
    // The next buffer, or null at the end (and while the reader is not reading).
    virtual CMSampleBufferRef copyNextSampleBuffer() = 0;

private:
    friend class AVAssetReader;
    virtual bool attach(const std::shared_ptr<AVAssetReader>& reader) = 0;
    virtual void start() = 0;
};

class AVAssetReaderTrackOutput : public AVAssetReaderOutput {
public:
    // Without output settings the buffers carry the track's own rate and channels. Settings are
    // not taken: a reader refuses an output that has them.
    AVAssetReaderTrackOutput(std::shared_ptr<AVAssetTrack> track, std::optional<AVAudioSettings> outputSettings);
    ~AVAssetReaderTrackOutput() override;
    static std::shared_ptr<AVAssetReaderTrackOutput> create(std::shared_ptr<AVAssetTrack> track,
                                                            std::optional<AVAudioSettings> outputSettings);

    const std::shared_ptr<AVAssetTrack>& track() const { return track_; }
    const std::optional<AVAudioSettings>& outputSettings() const { return outputSettings_; }
    const std::string& mediaType() const override { return track_->mediaType(); }
    CMSampleBufferRef copyNextSampleBuffer() override;

private:
    bool attach(const std::shared_ptr<AVAssetReader>& reader) override;
    void start() override;

    static constexpr std::int64_t kFramesPerBuffer = 4096;
    std::shared_ptr<AVAssetTrack> track_;
    std::optional<AVAudioSettings> outputSettings_;
    std::weak_ptr<AVAssetReader> reader_;
    std::unique_ptr<ExtAudioFileDecoder> decoder_;
    std::int64_t position_ = 0;
};

class AVAssetReader : public std::enable_shared_from_this<AVAssetReader> {
public:
    // Throws NSError (AVFoundationErrorDomain, AVErrorFileFormatNotRecognized) when the asset's file
    // cannot be opened as media.
    static std::shared_ptr<AVAssetReader> create(std::shared_ptr<AVAsset> asset);

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs() const;
    // Only before reading starts, once per output, a track of this reader's asset, without settings.
    bool canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const;
    // Throws NSException when `canAddOutput` says no.
    void addOutput(const std::shared_ptr<AVAssetReaderOutput>& output);
    // False (status failed, with the error) when the file cannot be opened again.
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const;
    std::optional<NSError> error() const;

    explicit AVAssetReader(std::shared_ptr<AVAsset> asset) : asset_(std::move(asset)) {}

private:
    friend class AVAssetReaderTrackOutput;
    void setFinished(AVAssetReaderStatus status, std::optional<NSError> error);

    std::shared_ptr<AVAsset> asset_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs_;
    AVAssetReaderStatus status_ = AVAssetReaderStatus::unknown;
    std::optional<NSError> error_;
};
