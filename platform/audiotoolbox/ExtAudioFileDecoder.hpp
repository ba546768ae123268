#pragma once
// Decodes an audio file into interleaved 64-bit float frames in -1..1, at the file's own rate and
// channel count, through the platform audio file: what libsndfile opens (WAV, AIFF, CAF, FLAC, Ogg,
// MP3) keeps integer samples exact; everything else (M4A, MP4, AAC, MOV, ...) the audio file hands
// to FFmpeg, trimmed to the length the container gives (the encoder's priming and padding are not
// part of the audio).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/foundation/URL.hpp"

class ExtAudioFileDecoder {
public:
    // Throws NSError (NSOSStatusErrorDomain, the audio-file codes) when the file is missing, is no
    // audio file or holds no audio stream that can be decoded.
    static std::unique_ptr<ExtAudioFileDecoder> open(const URL& url);
    // FFmpeg alone: what the platform audio file falls back to when libsndfile refuses a file.
    static std::unique_ptr<ExtAudioFileDecoder> openWithCodecs(const URL& url);
    virtual ~ExtAudioFileDecoder() = default;

    // The data on disk: linear PCM with its depth, flags and byte order, or a compressed format id
    // with 0 bits per channel.
    const AudioStreamBasicDescription& fileFormat() const { return format_; }
    double sampleRate() const { return format_.mSampleRate; }
    std::uint32_t channelCount() const { return format_.mChannelsPerFrame; }
    // Frames in the file (as the container states it for compressed data).
    std::int64_t length() const { return length_; }
    // True for data decoded by a codec rather than read as PCM.
    bool isCompressed() const { return format_.mFormatID != kAudioFormatLinearPCM; }

    // Up to `frames` frames into `out` (frames × channelCount values); 0 at the end. A damaged
    // stream throws NSError.
    virtual std::size_t read(double* out, std::size_t frames) = 0;
    // Moves the read position `frames` further on.
    virtual void skip(std::int64_t frames);

protected:
    AudioStreamBasicDescription format_;
    std::int64_t length_ = 0;
};
