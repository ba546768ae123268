#pragma once
// An audio file on disk, on libsndfile.
//   Reading: WAV, AIFF/AIFF-C, CAF, FLAC, Ogg (Vorbis, Opus) and MP3, and whatever else the
//   library opens; what it refuses (M4A, MP4, AAC, ...) is decoded through FFmpeg (see
//   ExtAudioFileDecoder), its length without the encoder's priming and padding. Writing: WAV, AIFF/AIFF-C and CAF with linear PCM, the container chosen by
//   the URL's extension ("wav", "aif"/"aiff"/"aifc", "caf"), or AAC in "m4a"/"mp4" through FFmpeg
//   (completed when the file is closed); an existing file is replaced.
// `fileFormat` is the format on disk (always interleaved; compressed data has its format id and
// no common format). `processingFormat` is what `read` delivers and `write` takes: by default
// deinterleaved float32 at the file's own rate and channel count. Integer data read as float lies
// in -1..1; float written to integer data is clipped, not wrapped.
// Only regular files are read: a folder, FIFO, device or socket is refused at once, its kind named.
// MPEG streams (MP1/MP2/MP3) are decoded through FFmpeg too: it follows a stream whose channel count
// changes mid-way (later frames are mapped to the first frames' channels).
// Every failure (missing, unreadable, damaged or undecodable file, unsupported settings, a buffer
// of another format) is a thrown NSError in NSOSStatusErrorDomain with the platform's audio-file
// code. A read that ends before the file's length is damage (kAudioFileInvalidFileError), not the
// end of the file. A writing file keeps its header current after every write, so it can be opened for reading
// while it is still being written; it is closed when the object is released.
// One object may be used from two threads (a tap thread writing, another reading `length`).
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/avfoundation/AVAudioFormat.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"
#include "platform/foundation/URL.hpp"

// Status codes of the platform's audio-file services.
inline constexpr OSStatus kAudioFileUnspecifiedError = 0x7768743F;          // 'wht?'
inline constexpr OSStatus kAudioFileUnsupportedFileTypeError = 0x7479703F;  // 'typ?'
inline constexpr OSStatus kAudioFileUnsupportedDataFormatError = 0x666D743F;  // 'fmt?'
inline constexpr OSStatus kAudioFilePermissionsError = 0x70726D3F;          // 'prm?'
inline constexpr OSStatus kAudioFileInvalidFileError = 0x6474613F;          // 'dta?'
inline constexpr OSStatus kAudioFileNotOpenError = -38;
inline constexpr OSStatus kAudioFileFileNotFoundError = -43;

// Data formats that only appear in `fileFormat` of files read.
inline constexpr AudioFormatID kAudioFormatVorbis = 0x766F7262;  // 'vorb'
inline constexpr AudioFormatID kAudioFormatOpus = 0x6F707573;    // 'opus'

struct sf_private_tag;
class ExtAudioFileDecoder;
class ExtAudioFileEncoder;

class AVAudioFile {
public:
    // For reading, processing in the default format / in the given one.
    explicit AVAudioFile(const URL& fileURL);
    AVAudioFile(const URL& fileURL, AVAudioCommonFormat commonFormat, bool interleaved);
    // For writing with the given settings, processing in the default format / in the given one.
    AVAudioFile(const URL& fileURL, const AVAudioSettings& settings);
    AVAudioFile(const URL& fileURL, const AVAudioSettings& settings, AVAudioCommonFormat commonFormat,
                bool interleaved);
    virtual ~AVAudioFile();
    AVAudioFile(const AVAudioFile&) = delete;
    AVAudioFile& operator=(const AVAudioFile&) = delete;

    static std::shared_ptr<AVAudioFile> forReading(const URL& fileURL);
    static std::shared_ptr<AVAudioFile> forReading(const URL& fileURL, AVAudioCommonFormat commonFormat,
                                                   bool interleaved);
    static std::shared_ptr<AVAudioFile> forWriting(const URL& fileURL, const AVAudioSettings& settings);
    static std::shared_ptr<AVAudioFile> forWriting(const URL& fileURL, const AVAudioSettings& settings,
                                                   AVAudioCommonFormat commonFormat, bool interleaved);

    const URL& url() const { return url_; }
    // Frames in the file (for a writing file, the frames written so far).
    AVAudioFramePosition length() const;
    const std::shared_ptr<AVAudioFormat>& fileFormat() const { return fileFormat_; }
    const std::shared_ptr<AVAudioFormat>& processingFormat() const { return processingFormat_; }
    // Where the next read starts; setting it seeks (clamped to 0..length).
    AVAudioFramePosition framePosition() const;
    void setFramePosition(AVAudioFramePosition position);
    bool isOpenForWriting() const { return writing_; }

    // Reads up to the buffer's capacity (or `frames`, at most the capacity) from the read position
    // and sets the buffer's frame length to what was read; 0 at the end of the file.
    void read(AVAudioPCMBuffer& buffer);
    void read(AVAudioPCMBuffer& buffer, AVAudioFrameCount frames);
    // Appends the buffer's frame length of frames, converted to the file's format.
    void write(const AVAudioPCMBuffer& buffer);
    // Completes and closes the file; throws NSError when an encoded file cannot be completed.
    // Release closes it too, without a word on failure.
    void close();

private:
    void openEncoderForWriting(std::uint32_t fileType, const AVAudioSettings& settings, AVAudioCommonFormat commonFormat,
                               bool interleaved);
    void writeEncoded(const AVAudioPCMBuffer& buffer);
    void openForReading(AVAudioCommonFormat commonFormat, bool interleaved);
    void openForWriting(const AVAudioSettings& settings, AVAudioCommonFormat commonFormat, bool interleaved);
    void openWithCodecs(AVAudioCommonFormat commonFormat, bool interleaved);
    void checkProcessingBuffer(const AVAudioPCMBuffer& buffer) const;
    void readDecoded(AVAudioPCMBuffer& buffer, AVAudioFrameCount frames);
    void seekDecoded(AVAudioFramePosition position);
    void failIfEndedEarly(bool stoppedShort) const;

    struct LibraryFileCloser {
        void operator()(sf_private_tag* file) const;
    };

    URL url_;
    bool writing_ = false;
    // Owned from the moment it opens, so a constructor that throws afterwards still closes it.
    std::unique_ptr<sf_private_tag, LibraryFileCloser> file_;
    std::unique_ptr<ExtAudioFileDecoder> decoder_;  // reading what libsndfile refused
    std::unique_ptr<ExtAudioFileEncoder> encoder_;  // writing AAC
    std::shared_ptr<AVAudioFormat> fileFormat_;
    std::shared_ptr<AVAudioFormat> processingFormat_;
    AVAudioFramePosition length_ = 0;
    AVAudioFramePosition position_ = 0;
    bool scaleForIntegerReads_ = false;  // data that is not integer PCM, until it is first read as integers
    mutable std::mutex mutex_;
    std::vector<unsigned char> scratch_;  // interleaved frames on their way to or from the library
    std::vector<double> decoded_;         // interleaved frames from the decoder
};

// The most bytes a whole-file read gives one buffer: 1 GiB (2^28 float samples).
inline constexpr std::uint64_t AVAudioFileMaximumReadBytes = std::uint64_t{1} << 30;

// The frames from the read position to the end in one buffer of the processing format, allocated
// only for what the file can hold: a PCM file's length is checked against its size on disk before
// anything is read, and compressed data is read in chunks and gathered when it is all there.
// Throws NSError (kAudioFileInvalidFileError) for a file that claims more frames than
// `maximumFrames` or AVAudioFileMaximumReadBytes allow, or than its bytes hold; and what `read`
// throws (a file that ends before its length among it).
std::shared_ptr<AVAudioPCMBuffer> AVAudioFileReadToEnd(
    AVAudioFile& file, AVAudioFramePosition maximumFrames = std::numeric_limits<AVAudioFramePosition>::max());
