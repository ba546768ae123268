#pragma once
// Writes an audio file from sample buffers appended to its one audio input: linear PCM in WAVE,
// AIFF or CAF, AAC in M4A or MP4 (see ExtAudioFileEncoder). Writing refuses to start, with the
// status failed and an error, when a file is already at the output URL, when the input's settings
// are not ones the container and encoder take, or when the file cannot be made. Finishing runs on
// the platform's asset queue and calls its handler there; cancelling removes the partial file.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/audiotoolbox/ExtAudioFileResampler.hpp"
#include "platform/avfoundation/AVAsset.hpp"
#include "platform/avfoundation/AVAssetWriterInput.hpp"

enum class AVAssetWriterStatus : int { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

class AVAssetWriter : public std::enable_shared_from_this<AVAssetWriter> {
public:
    // Throws NSError (AVFoundationErrorDomain, AVErrorUnknown) for a file type that cannot be written.
    static std::shared_ptr<AVAssetWriter> create(const URL& outputURL, const AVFileType& fileType);
    AVAssetWriter(const URL& outputURL, const AVFileType& fileType, AudioFileTypeID container);
    ~AVAssetWriter();

    const URL& outputURL() const { return outputURL_; }
    const AVFileType& outputFileType() const { return fileType_; }
    std::vector<std::shared_ptr<AVAssetWriterInput>> inputs() const;
    // One audio input with settings, added before writing starts.
    bool canAddInput(const std::shared_ptr<AVAssetWriterInput>& input) const;
    // Throws NSException when `canAddInput` says no.
    void addInput(const std::shared_ptr<AVAssetWriterInput>& input);

    bool startWriting();
    void startSessionAtSourceTime(CMTime startTime);
    void finishWriting(std::function<void()> completionHandler);
    void cancelWriting();
    AVAssetWriterStatus status() const;
    std::optional<NSError> error() const;

private:
    friend class AVAssetWriterInput;
    bool append(const CMSampleBuffer& buffer);
    void failLocked(NSError error);
    void complete();

    URL outputURL_;
    AVFileType fileType_;
    AudioFileTypeID container_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AVAssetWriterInput>> inputs_;
    AVAssetWriterStatus status_ = AVAssetWriterStatus::unknown;
    std::optional<NSError> error_;
    bool sessionStarted_ = false;
    bool createdFile_ = false;
    std::unique_ptr<ExtAudioFileEncoder> encoder_;
    std::unique_ptr<ExtAudioFileResampler> resampler_;
    double resamplerRate_ = 0;
    std::vector<double> mapped_, resampled_;
};
