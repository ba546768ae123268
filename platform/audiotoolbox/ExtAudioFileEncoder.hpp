#pragma once
// Writes interleaved 64-bit float frames (-1..1) into a new audio file: linear PCM in WAVE, AIFF or
// CAF through libsndfile (integers rounded and clipped, exact for samples that came from the same
// depth), or AAC in an M4A/MP4 through FFmpeg. The container holds what its kind allows: WAVE is
// little-endian (8 bits unsigned), AIFF follows the requested byte order (big unless asked
// otherwise; 8 bits signed), CAF takes either.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"
#include "platform/foundation/URL.hpp"

using AudioFileTypeID = std::uint32_t;

constexpr AudioFileTypeID kAudioFileAIFFType = 0x41494646;   // 'AIFF'
constexpr AudioFileTypeID kAudioFileWAVEType = 0x57415645;   // 'WAVE'
constexpr AudioFileTypeID kAudioFileCAFType = 0x63616666;    // 'caff'
constexpr AudioFileTypeID kAudioFileM4AType = 0x6D346166;    // 'm4af'
constexpr AudioFileTypeID kAudioFileMPEG4Type = 0x6D703466;  // 'mp4f'

class ExtAudioFileEncoder {
public:
    // Creates (or truncates) the file. `format` is linear PCM for the PCM containers and 'aac '
    // for M4A/MP4 (rate and channels taken from it, `bitRate` in bits per second). Throws NSError
    // (NSOSStatusErrorDomain): 'typ?' for another file type, 'fmt?' for a format the container or
    // the encoder cannot hold, the system's failure when the file cannot be made.
    static std::unique_ptr<ExtAudioFileEncoder> create(const URL& url, AudioFileTypeID fileType,
                                                       const AudioStreamBasicDescription& format,
                                                       std::uint32_t bitRate = 128000);
    virtual ~ExtAudioFileEncoder() = default;

    // What the file holds, as written.
    const AudioStreamBasicDescription& fileFormat() const { return format_; }
    std::int64_t framesWritten() const { return written_; }

    // Throws NSError when the data cannot be written.
    virtual void write(const double* frames, std::size_t count) = 0;
    // Completes the file (last packets, header, trailer) and closes it; throws when that fails.
    virtual void finish() = 0;

protected:
    AudioStreamBasicDescription format_;
    std::int64_t written_ = 0;
};

// Copies the packets of the first audio stream of `from` (AAC or ALAC) that overlap frames
// [start, end) into a new M4A or MP4 at `to`, without decoding. Throws NSError ('fmt?' for data
// that cannot be copied so).
void ExtAudioFileCopyPackets(const URL& from, const URL& to, AudioFileTypeID container, std::int64_t start,
                             std::int64_t end);
