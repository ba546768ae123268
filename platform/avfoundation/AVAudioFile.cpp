#include "platform/avfoundation/AVAudioFile.hpp"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"
#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"
#include "platform/audiotoolbox/ExtAudioFileSamples.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/OSLog.hpp"
#include "platform/foundation/RegularFile.hpp"

namespace {
constexpr sf_count_t kChunkFrames = 16384;
constexpr AudioFormatID kAudioFormatOtherEncoding = 0x3F3F3F3F;  // '????'

[[noreturn]] void fail(std::int64_t code, const std::string& reason) {
    NSUserInfo info;
    if (!reason.empty()) info[NSLocalizedFailureReasonErrorKey] = reason;
    throw NSError(NSOSStatusErrorDomain, code, std::move(info));
}

std::int64_t codeForOpenFailure(int sfError) {
    switch (sfError) {
        case SF_ERR_UNRECOGNISED_FORMAT: return kAudioFileUnsupportedFileTypeError;
        case SF_ERR_MALFORMED_FILE: return kAudioFileInvalidFileError;
        case SF_ERR_UNSUPPORTED_ENCODING: return kAudioFileUnsupportedDataFormatError;
        default: return kAudioFileUnspecifiedError;
    }
}

// What the library noted while refusing a file, for whoever reads the quiet part of the log.
void logLibraryRefusal(const std::string& path) {
    char notes[2048] = {};
    sf_command(nullptr, SFC_GET_LOG_INFO, notes, sizeof notes);
    static const os_log_t& log = os_log_create_lasting("io.brindle.platform", "audiofile");
    os_log_with_type(log, OSLogType::debug, "libsndfile on " + path + ": " + notes);
}

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::uint32_t sampleBytes(AVAudioCommonFormat f) {
    switch (f) {
        case AVAudioCommonFormat::pcmFormatInt16: return 2;
        case AVAudioCommonFormat::pcmFormatFloat64: return 8;
        default: return 4;
    }
}

// The on-disk format of an open file: linear PCM with its real depth and byte order, or the
// encoding's format id.
std::shared_ptr<AVAudioFormat> fileFormatOf(SNDFILE* file, const SF_INFO& info) {
    AudioStreamBasicDescription d;
    d.mSampleRate = info.samplerate;
    d.mChannelsPerFrame = static_cast<std::uint32_t>(info.channels);
    std::uint32_t bits = 0;
    AudioFormatFlags flags = kAudioFormatFlagIsPacked;
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8: bits = 8; flags |= kAudioFormatFlagIsSignedInteger; break;
        case SF_FORMAT_PCM_U8: bits = 8; break;
        case SF_FORMAT_PCM_16: bits = 16; flags |= kAudioFormatFlagIsSignedInteger; break;
        case SF_FORMAT_PCM_24: bits = 24; flags |= kAudioFormatFlagIsSignedInteger; break;
        case SF_FORMAT_PCM_32: bits = 32; flags |= kAudioFormatFlagIsSignedInteger; break;
        case SF_FORMAT_FLOAT: bits = 32; flags |= kAudioFormatFlagIsFloat; break;
        case SF_FORMAT_DOUBLE: bits = 64; flags |= kAudioFormatFlagIsFloat; break;
        case SF_FORMAT_VORBIS: d.mFormatID = kAudioFormatVorbis; break;
        case SF_FORMAT_OPUS: d.mFormatID = kAudioFormatOpus; break;
        case SF_FORMAT_MPEG_LAYER_III: d.mFormatID = kAudioFormatMPEGLayer3; break;
        case SF_FORMAT_MPEG_LAYER_I: d.mFormatID = 0x2E6D7031; break;   // '.mp1'
        case SF_FORMAT_MPEG_LAYER_II: d.mFormatID = 0x2E6D7032; break;  // '.mp2'
        case SF_FORMAT_ALAC_16:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
        case SF_FORMAT_ALAC_32: d.mFormatID = 0x616C6163; break;  // 'alac'
        case SF_FORMAT_ULAW: d.mFormatID = 0x756C6177; break;     // 'ulaw'
        case SF_FORMAT_ALAW: d.mFormatID = 0x616C6177; break;     // 'alaw'
        default: d.mFormatID = kAudioFormatOtherEncoding; break;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        bits = 0;
        d.mFormatID = kAudioFormatFLAC;
    }
    if (bits != 0) {
        d.mFormatID = kAudioFormatLinearPCM;
        // The library reports whether the raw data is in the other byte order than this machine's.
        bool swapped = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
        bool bigEndian = (std::endian::native == std::endian::little) ? swapped : !swapped;
        if (bigEndian && bits > 8) flags |= kAudioFormatFlagIsBigEndian;
        d.mFormatFlags = flags;
        d.mBitsPerChannel = bits;
        d.mFramesPerPacket = 1;
        d.mBytesPerFrame = bits / 8 * d.mChannelsPerFrame;
        d.mBytesPerPacket = d.mBytesPerFrame;
    }
    return AVAudioFormat::fromStreamDescription(d);
}

std::optional<int> containerForExtension(const std::string& ext) {
    std::string e = lower(ext);
    if (e == "wav" || e == "wave") return SF_FORMAT_WAV;
    if (e == "aif" || e == "aiff" || e == "aifc") return SF_FORMAT_AIFF;
    if (e == "caf") return SF_FORMAT_CAF;
    return std::nullopt;
}

// Buffer memory of channel c (deinterleaved) or of the one interleaved run.
unsigned char* channelMemory(const AVAudioPCMBuffer& buffer, std::uint32_t i) {
    return static_cast<unsigned char*>(buffer.audioBufferList()->mBuffers[i].mData);
}
}  // namespace

AVAudioFile::AVAudioFile(const URL& fileURL) : url_(fileURL) {
    openForReading(AVAudioCommonFormat::pcmFormatFloat32, false);
}

AVAudioFile::AVAudioFile(const URL& fileURL, AVAudioCommonFormat commonFormat, bool interleaved) : url_(fileURL) {
    openForReading(commonFormat, interleaved);
}

AVAudioFile::AVAudioFile(const URL& fileURL, const AVAudioSettings& settings) : url_(fileURL) {
    openForWriting(settings, AVAudioCommonFormat::pcmFormatFloat32, false);
}

AVAudioFile::AVAudioFile(const URL& fileURL, const AVAudioSettings& settings, AVAudioCommonFormat commonFormat,
                         bool interleaved)
    : url_(fileURL) {
    openForWriting(settings, commonFormat, interleaved);
}

AVAudioFile::~AVAudioFile() {
    try {
        close();
    } catch (const NSError&) {
    }
}

void AVAudioFile::close() {
    std::lock_guard lock(mutex_);
    file_.reset();
    decoder_.reset();
    if (!encoder_) return;
    auto encoder = std::move(encoder_);
    encoder->finish();
}

void AVAudioFile::LibraryFileCloser::operator()(sf_private_tag* file) const { sf_close(file); }

std::shared_ptr<AVAudioFile> AVAudioFile::forReading(const URL& fileURL) {
    return std::make_shared<AVAudioFile>(fileURL);
}

std::shared_ptr<AVAudioFile> AVAudioFile::forReading(const URL& fileURL, AVAudioCommonFormat commonFormat,
                                                     bool interleaved) {
    return std::make_shared<AVAudioFile>(fileURL, commonFormat, interleaved);
}

std::shared_ptr<AVAudioFile> AVAudioFile::forWriting(const URL& fileURL, const AVAudioSettings& settings) {
    return std::make_shared<AVAudioFile>(fileURL, settings);
}

std::shared_ptr<AVAudioFile> AVAudioFile::forWriting(const URL& fileURL, const AVAudioSettings& settings,
                                                     AVAudioCommonFormat commonFormat, bool interleaved) {
    return std::make_shared<AVAudioFile>(fileURL, settings, commonFormat, interleaved);
}

void AVAudioFile::openForReading(AVAudioCommonFormat commonFormat, bool interleaved) {
    const std::string& path = url_.path();
    std::string why;
    int error = 0;
    const int fd = BROpenRegularFileDescriptor(path.c_str(), why, nullptr, &error);
    if (fd < 0) {
        const std::int64_t code = error == ENOENT ? kAudioFileFileNotFoundError
                                  : error == EACCES || error == EPERM ? kAudioFilePermissionsError
                                  : error == EISDIR || error == EINVAL ? kAudioFileInvalidFileError
                                                                       : kAudioFileUnspecifiedError;
        fail(code, "cannot open " + path + " because " + why);
    }

    SF_INFO info{};
    // The library closes the descriptor with the file, and also when it refuses to open it.
    file_.reset(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    if (!file_) {
        const int sfError = sf_error(nullptr);
        const std::int64_t code = codeForOpenFailure(sfError);
        const std::string reason = sf_strerror(nullptr);
        logLibraryRefusal(path);
        // Only a file the library does not know goes on to the codecs; one the codecs refuse too
        // keeps the library's error.
        if (code == kAudioFileUnsupportedFileTypeError || code == kAudioFileInvalidFileError ||
            code == kAudioFileUnsupportedDataFormatError) {
            try {
                decoder_ = ExtAudioFileDecoder::openWithCodecs(url_);
            } catch (const NSError&) {
            }
        }
        if (!decoder_) fail(code, reason);
        openWithCodecs(commonFormat, interleaved);
        return;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // The library ends an MPEG stream where its channel count changes, without a word, and its
        // decoder prints damage on stderr: the codecs decode it whole and report through the log.
        try {
            decoder_ = ExtAudioFileDecoder::openWithCodecs(url_);
        } catch (const NSError&) {
        }
        if (decoder_) {
            file_.reset();
            openWithCodecs(commonFormat, interleaved);
            return;
        }
    }
    fileFormat_ = info.channels > 0 && info.samplerate > 0 ? fileFormatOf(file_.get(), info) : nullptr;
    if (!fileFormat_) fail(kAudioFileInvalidFileError, "no usable channel count or sample rate in " + path);
    processingFormat_ = AVAudioFormat::make(commonFormat, info.samplerate, fileFormat_->channelCount(), interleaved);
    if (!processingFormat_) fail(kAudio_ParamError, "unsupported processing format");

    // Float data read as integers spans the integer range, like integer data does. The library
    // finds the data's peak for that by reading the whole file: only once such a read comes, so a
    // long file (or a sparse one claiming 2^31 frames) opens from its header alone.
    const int data = info.format & SF_FORMAT_SUBMASK;
    scaleForIntegerReads_ = data != SF_FORMAT_PCM_S8 && data != SF_FORMAT_PCM_U8 && data != SF_FORMAT_PCM_16 &&
                            data != SF_FORMAT_PCM_24 && data != SF_FORMAT_PCM_32;
    if (info.frames >= 0 && info.frames != SF_COUNT_MAX) {
        length_ = info.frames;
    } else {
        // Some streams do not say how long they are: count by decoding once.
        std::vector<float> skip(static_cast<std::size_t>(kChunkFrames) * static_cast<std::size_t>(info.channels));
        sf_count_t got = 0;
        while ((got = sf_readf_float(file_.get(), skip.data(), kChunkFrames)) > 0) length_ += got;
        sf_seek(file_.get(), 0, SEEK_SET);
    }
}

void AVAudioFile::openWithCodecs(AVAudioCommonFormat commonFormat, bool interleaved) {
    fileFormat_ = AVAudioFormat::fromStreamDescription(decoder_->fileFormat());
    if (!fileFormat_) fail(kAudioFileInvalidFileError, "no usable channel count or sample rate in " + url_.path());
    processingFormat_ =
        AVAudioFormat::make(commonFormat, fileFormat_->sampleRate(), fileFormat_->channelCount(), interleaved);
    if (!processingFormat_) fail(kAudio_ParamError, "unsupported processing format");
    length_ = decoder_->length();
    if (length_ == 0) {
        // The container does not say how long the stream is: count by decoding once.
        decoded_.resize(static_cast<std::size_t>(kChunkFrames) * fileFormat_->channelCount());
        std::size_t got = 0;
        while ((got = decoder_->read(decoded_.data(), static_cast<std::size_t>(kChunkFrames))) > 0)
            length_ += static_cast<AVAudioFramePosition>(got);
        decoder_ = ExtAudioFileDecoder::openWithCodecs(url_);
    }
}

// AAC in an M4A or MP4, through the codecs.
void AVAudioFile::openEncoderForWriting(AudioFileTypeID fileType, const AVAudioSettings& settings,
                                        AVAudioCommonFormat commonFormat, bool interleaved) {
    const auto formatID = AVAudioSettingNumber(settings, AVFormatIDKey).value_or(kAudioFormatMPEG4AAC);
    if (formatID != kAudioFormatMPEG4AAC) fail(kAudioFileUnsupportedDataFormatError, "only AAC can be written to M4A or MP4");
    const double rate = AVAudioSettingNumber(settings, AVSampleRateKey).value_or(0);
    const double channels = AVAudioSettingNumber(settings, AVNumberOfChannelsKey).value_or(0);
    if (!(rate >= 1 && rate <= 1e6) || !(channels >= 1 && channels <= 64))
        fail(kAudioFileUnsupportedDataFormatError, "sample rate or channel count out of range");
    const double bitRate = AVAudioSettingNumber(settings, AVEncoderBitRateKey).value_or(128000);
    if (!(bitRate >= 8000 && bitRate <= 1e6)) fail(kAudioFileUnsupportedDataFormatError, "bit rate out of range");
    processingFormat_ = AVAudioFormat::make(commonFormat, rate, static_cast<AVAudioChannelCount>(channels), interleaved);
    if (!processingFormat_) fail(kAudio_ParamError, "unsupported processing format");
    AudioStreamBasicDescription d;
    d.mFormatID = kAudioFormatMPEG4AAC;
    d.mSampleRate = rate;
    d.mChannelsPerFrame = static_cast<std::uint32_t>(channels);
    d.mFramesPerPacket = 1024;
    encoder_ = ExtAudioFileEncoder::create(url_, fileType, d, static_cast<std::uint32_t>(bitRate));
    fileFormat_ = AVAudioFormat::fromStreamDescription(encoder_->fileFormat());
}

void AVAudioFile::openForWriting(const AVAudioSettings& settings, AVAudioCommonFormat commonFormat,
                                 bool interleaved) {
    writing_ = true;
    const std::string extension = lower(url_.pathExtension());
    if (extension == "m4a" || extension == "mp4")
        return openEncoderForWriting(extension == "m4a" ? kAudioFileM4AType : kAudioFileMPEG4Type, settings,
                                     commonFormat, interleaved);
    auto container = containerForExtension(url_.pathExtension());
    if (!container) fail(kAudioFileUnsupportedFileTypeError, "cannot write files of type \"" + url_.pathExtension() + "\"");

    auto formatID = AVAudioSettingNumber(settings, AVFormatIDKey).value_or(kAudioFormatLinearPCM);
    if (formatID != kAudioFormatLinearPCM) fail(kAudioFileUnsupportedDataFormatError, "only linear PCM can be written");
    double rate = AVAudioSettingNumber(settings, AVSampleRateKey).value_or(0);
    double channels = AVAudioSettingNumber(settings, AVNumberOfChannelsKey).value_or(0);
    if (!(rate >= 1 && rate <= 1e6) || !(channels >= 1 && channels <= 64))
        fail(kAudioFileUnsupportedDataFormatError, "sample rate or channel count out of range");
    double bits = AVAudioSettingNumber(settings, AVLinearPCMBitDepthKey).value_or(16);
    bool isFloat = AVAudioSettingNumber(settings, AVLinearPCMIsFloatKey).value_or(0) != 0;
    bool bigEndian = AVAudioSettingNumber(settings, AVLinearPCMIsBigEndianKey).value_or(0) != 0;

    int subtype = 0;
    if (isFloat) {
        subtype = bits == 32 ? SF_FORMAT_FLOAT : bits == 64 ? SF_FORMAT_DOUBLE : 0;
    } else if (bits == 8) {
        subtype = *container == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    } else {
        subtype = bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : bits == 32 ? SF_FORMAT_PCM_32 : 0;
    }
    if (subtype == 0) fail(kAudioFileUnsupportedDataFormatError, "unsupported bit depth");
    // WAV is little-endian and AIFF keeps its own order; only CAF takes either.
    int endian = *container == SF_FORMAT_CAF ? (bigEndian ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE) : SF_ENDIAN_FILE;

    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(channels);
    info.format = *container | subtype | endian;
    if (!sf_format_check(&info)) fail(kAudioFileUnsupportedDataFormatError, "the container cannot hold this format");
    processingFormat_ = AVAudioFormat::make(commonFormat, rate, static_cast<AVAudioChannelCount>(channels), interleaved);
    if (!processingFormat_) fail(kAudio_ParamError, "unsupported processing format");

    file_.reset(sf_open(url_.path().c_str(), SFM_WRITE, &info));
    if (!file_) {
        int error = sf_error(nullptr);
        fail(error == SF_ERR_SYSTEM && errno == EACCES ? kAudioFilePermissionsError : codeForOpenFailure(error),
             sf_strerror(nullptr));
    }
    sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_command(file_.get(), SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    sf_command(file_.get(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    fileFormat_ = fileFormatOf(file_.get(), info);
}

AVAudioFramePosition AVAudioFile::length() const {
    std::lock_guard lock(mutex_);
    return length_;
}

AVAudioFramePosition AVAudioFile::framePosition() const {
    std::lock_guard lock(mutex_);
    return writing_ ? length_ : position_;
}

void AVAudioFile::setFramePosition(AVAudioFramePosition position) {
    std::lock_guard lock(mutex_);
    if (writing_) return;
    position = std::clamp<AVAudioFramePosition>(position, 0, length_);
    if (decoder_) return seekDecoded(position);
    if (sf_seek(file_.get(), position, SEEK_SET) >= 0) position_ = position;
}

// The decoder only goes forward: an earlier frame is reached by starting again.
void AVAudioFile::seekDecoded(AVAudioFramePosition position) {
    try {
        if (position < position_) {
            decoder_ = ExtAudioFileDecoder::openWithCodecs(url_);
            position_ = 0;
        }
        decoded_.resize(static_cast<std::size_t>(kChunkFrames) * fileFormat_->channelCount());
        while (position_ < position) {
            const auto n = static_cast<std::size_t>(std::min<AVAudioFramePosition>(kChunkFrames, position - position_));
            const std::size_t got = decoder_->read(decoded_.data(), n);
            if (got == 0) break;
            position_ += static_cast<AVAudioFramePosition>(got);
        }
    } catch (const NSError&) {
        // Like a refused seek: the position stays where the decoder is; the next read reports the damage.
    }
}

void AVAudioFile::checkProcessingBuffer(const AVAudioPCMBuffer& buffer) const {
    if (!buffer.format() || !(*buffer.format() == *processingFormat_))
        fail(kAudio_ParamError, "the buffer's format is not the file's processing format");
}

void AVAudioFile::read(AVAudioPCMBuffer& buffer) { read(buffer, buffer.frameCapacity()); }

void AVAudioFile::read(AVAudioPCMBuffer& buffer, AVAudioFrameCount frames) {
    std::lock_guard lock(mutex_);
    if (writing_) fail(kAudioFileNotOpenError, "the file is open for writing");
    checkProcessingBuffer(buffer);
    if (decoder_) return readDecoded(buffer, frames);
    if (!file_) fail(kAudioFileNotOpenError, "the file is closed");
    const auto common = processingFormat_->commonFormat();
    const std::uint32_t channels = processingFormat_->channelCount();
    const std::uint32_t bytes = sampleBytes(common);
    const bool interleaved = processingFormat_->isInterleaved();
    const sf_count_t wanted = std::min(frames, buffer.frameCapacity());
    if (scaleForIntegerReads_ &&
        (common == AVAudioCommonFormat::pcmFormatInt16 || common == AVAudioCommonFormat::pcmFormatInt32)) {
        sf_command(file_.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        scaleForIntegerReads_ = false;
    }

    auto readInto = [&](void* to, sf_count_t n) -> sf_count_t {
        switch (common) {
            case AVAudioCommonFormat::pcmFormatInt16: return sf_readf_short(file_.get(), static_cast<short*>(to), n);
            case AVAudioCommonFormat::pcmFormatInt32: return sf_readf_int(file_.get(), static_cast<int*>(to), n);
            case AVAudioCommonFormat::pcmFormatFloat64: return sf_readf_double(file_.get(), static_cast<double*>(to), n);
            default: return sf_readf_float(file_.get(), static_cast<float*>(to), n);
        }
    };

    sf_count_t done = 0;
    while (done < wanted) {
        const sf_count_t n = std::min(kChunkFrames, wanted - done);
        sf_count_t got = 0;
        if (interleaved) {
            got = readInto(channelMemory(buffer, 0) + static_cast<std::size_t>(done) * channels * bytes, n);
        } else {
            scratch_.resize(static_cast<std::size_t>(n) * channels * bytes);
            got = readInto(scratch_.data(), n);
            for (std::uint32_t c = 0; c < channels; ++c) {
                unsigned char* to = channelMemory(buffer, c) + static_cast<std::size_t>(done) * bytes;
                const unsigned char* from = scratch_.data() + static_cast<std::size_t>(c) * bytes;
                for (sf_count_t i = 0; i < got; ++i) {
                    std::memcpy(to + static_cast<std::size_t>(i) * bytes,
                                from + static_cast<std::size_t>(i) * channels * bytes, bytes);
                }
            }
        }
        if (got < 0) got = 0;
        done += got;
        if (got < n) {
            if (sf_error(file_.get()) != SF_ERR_NO_ERROR) {
                position_ += done;
                buffer.setFrameLength(static_cast<AVAudioFrameCount>(done));
                fail(kAudioFileInvalidFileError, sf_strerror(file_.get()));
            }
            break;
        }
    }
    position_ += done;
    buffer.setFrameLength(static_cast<AVAudioFrameCount>(done));
    failIfEndedEarly(done < wanted);
}

// The length was promised when the file opened: a read that stops short of it lost frames.
void AVAudioFile::failIfEndedEarly(bool stoppedShort) const {
    if (stoppedShort && position_ < length_)
        fail(kAudioFileInvalidFileError, url_.path() + " ends after " + std::to_string(position_) + " of its " +
                                             std::to_string(length_) + " frames");
}

void AVAudioFile::readDecoded(AVAudioPCMBuffer& buffer, AVAudioFrameCount frames) {
    const AudioStreamBasicDescription& format = processingFormat_->streamDescription();
    const std::size_t channels = format.mChannelsPerFrame;
    const std::size_t wanted = std::min(frames, buffer.frameCapacity());
    // Only the samples change, never the list itself.
    auto& list = const_cast<AudioBufferList&>(*buffer.audioBufferList());
    std::size_t done = 0;
    try {
        while (done < wanted) {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(kChunkFrames), wanted - done);
            decoded_.resize(n * channels);
            const std::size_t got = decoder_->read(decoded_.data(), n);
            ExtAudioFilePack(format, decoded_.data(), got, list, done);
            done += got;
            if (got < n) break;
        }
    } catch (const NSError&) {
        position_ += static_cast<AVAudioFramePosition>(done);
        buffer.setFrameLength(static_cast<AVAudioFrameCount>(done));
        throw;
    }
    position_ += static_cast<AVAudioFramePosition>(done);
    buffer.setFrameLength(static_cast<AVAudioFrameCount>(done));
    failIfEndedEarly(done < wanted);
}

void AVAudioFile::write(const AVAudioPCMBuffer& buffer) {
    std::lock_guard lock(mutex_);
    if (!writing_) fail(kAudioFileNotOpenError, "the file is open for reading");
    checkProcessingBuffer(buffer);
    if (encoder_) return writeEncoded(buffer);
    if (!file_) fail(kAudioFileNotOpenError, "the file is closed");
    const auto common = processingFormat_->commonFormat();
    const std::uint32_t channels = processingFormat_->channelCount();
    const std::uint32_t bytes = sampleBytes(common);
    const bool interleaved = processingFormat_->isInterleaved();
    const sf_count_t total = buffer.frameLength();

    auto writeFrom = [&](const void* from, sf_count_t n) -> sf_count_t {
        switch (common) {
            case AVAudioCommonFormat::pcmFormatInt16:
                return sf_writef_short(file_.get(), static_cast<const short*>(from), n);
            case AVAudioCommonFormat::pcmFormatInt32: return sf_writef_int(file_.get(), static_cast<const int*>(from), n);
            case AVAudioCommonFormat::pcmFormatFloat64:
                return sf_writef_double(file_.get(), static_cast<const double*>(from), n);
            default: return sf_writef_float(file_.get(), static_cast<const float*>(from), n);
        }
    };

    sf_count_t done = 0;
    while (done < total) {
        const sf_count_t n = std::min(kChunkFrames, total - done);
        const void* from = nullptr;
        if (interleaved) {
            from = channelMemory(buffer, 0) + static_cast<std::size_t>(done) * channels * bytes;
        } else {
            scratch_.resize(static_cast<std::size_t>(n) * channels * bytes);
            for (std::uint32_t c = 0; c < channels; ++c) {
                const unsigned char* src = channelMemory(buffer, c) + static_cast<std::size_t>(done) * bytes;
                unsigned char* to = scratch_.data() + static_cast<std::size_t>(c) * bytes;
                for (sf_count_t i = 0; i < n; ++i) {
                    std::memcpy(to + static_cast<std::size_t>(i) * channels * bytes,
                                src + static_cast<std::size_t>(i) * bytes, bytes);
                }
            }
            from = scratch_.data();
        }
        sf_count_t put = writeFrom(from, n);
        if (put > 0) length_ += put;
        if (put != n) fail(kAudioFileUnspecifiedError, sf_strerror(file_.get()));
        done += n;
    }
}

void AVAudioFile::writeEncoded(const AVAudioPCMBuffer& buffer) {
    const auto& format = processingFormat_->streamDescription();
    const std::size_t channels = processingFormat_->channelCount();
    for (std::size_t done = 0; done < buffer.frameLength();) {
        const std::size_t n = std::min<std::size_t>(kChunkFrames, buffer.frameLength() - done);
        decoded_.resize(n * channels);
        ExtAudioFileUnpack(format, *buffer.audioBufferList(), done, n, decoded_.data());
        encoder_->write(decoded_.data(), n);
        length_ += static_cast<AVAudioFramePosition>(n);
        done += n;
    }
}

std::shared_ptr<AVAudioPCMBuffer> AVAudioFileReadToEnd(AVAudioFile& file, AVAudioFramePosition maximumFrames) {
    const std::shared_ptr<AVAudioFormat>& format = file.processingFormat();
    const std::string& path = file.url().path();
    const std::uint64_t frameBytes =
        std::uint64_t{format->streamDescription().mBytesPerFrame} * (format->isInterleaved() ? 1 : format->channelCount());
    const auto limit = std::min<AVAudioFramePosition>(
        maximumFrames, static_cast<AVAudioFramePosition>(AVAudioFileMaximumReadBytes / std::max<std::uint64_t>(frameBytes, 1)));
    const AVAudioFramePosition frames = std::max<AVAudioFramePosition>(0, file.length() - file.framePosition());
    auto tooLong = [&](AVAudioFramePosition claimed) {
        fail(kAudioFileInvalidFileError, path + " is too long to be read whole: " + std::to_string(claimed) +
                                             " frames, at most " + std::to_string(limit));
    };
    if (frames > limit) tooLong(frames);
    auto noMemory = [&] { fail(kAudio_ParamError, "no memory for the frames of " + path); };

    const AudioStreamBasicDescription& disk = file.fileFormat()->streamDescription();
    if (disk.mFormatID == kAudioFormatLinearPCM && disk.mBytesPerFrame > 0) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || frames > st.st_size / disk.mBytesPerFrame)
            fail(kAudioFileInvalidFileError, path + " claims more frames than it holds");
        auto buffer = AVAudioPCMBuffer::create(format, static_cast<AVAudioFrameCount>(frames));
        if (!buffer) noMemory();
        file.read(*buffer);
        return buffer;
    }

    // Compressed data says nothing certain about its length until it is decoded.
    constexpr AVAudioFrameCount chunkFrames = 1 << 16;
    std::vector<std::shared_ptr<AVAudioPCMBuffer>> chunks;
    AVAudioFramePosition total = 0;
    for (;;) {
        auto chunk = AVAudioPCMBuffer::create(format, chunkFrames);
        if (!chunk) noMemory();
        file.read(*chunk);
        if (chunk->frameLength() == 0) break;
        total += chunk->frameLength();
        if (total > limit) tooLong(total);
        const bool last = chunk->frameLength() < chunkFrames;
        chunks.push_back(std::move(chunk));
        if (last) break;
    }
    auto whole = AVAudioPCMBuffer::create(format, static_cast<AVAudioFrameCount>(total));
    if (!whole) noMemory();
    const AudioBufferList& to = *whole->audioBufferList();
    const std::uint32_t bytesPerFrame = format->streamDescription().mBytesPerFrame;
    std::size_t at = 0;
    for (const auto& chunk : chunks) {
        const AudioBufferList& from = *chunk->audioBufferList();
        for (std::uint32_t b = 0; b < to.mNumberBuffers; ++b)
            std::memcpy(static_cast<unsigned char*>(to.mBuffers[b].mData) + at * bytesPerFrame, from.mBuffers[b].mData,
                        std::size_t{chunk->frameLength()} * bytesPerFrame);
        at += chunk->frameLength();
    }
    whole->setFrameLength(static_cast<AVAudioFrameCount>(total));
    return whole;
}
