/*
 * Encodes interleaved double frames into new audio files, and copies AAC or ALAC packets from file
 * to file without decoding them. The create factory picks PCMEncoder (libsndfile) or AACEncoder
 * (FFmpeg) by file type; the constructor opens the file, so a returned encoder is ready for write.
 * Both describe the file in format_ and count frames in written_. The caller repeats write and
 * ends with finish, after which write throws. ExtAudioFileCopyPackets works without an encoder
 * object and shares with AACEncoder the header step and the error helper.
 */
#include "platform/audiotoolbox/ExtAudioFileEncoder.hpp"

#include "platform/audiotoolbox/CodecLog.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}
#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
// Being noreturn, it lets create end in its default case without a return value.
[[noreturn]] void fail(std::int64_t code, const std::string& reason) {
    throw NSError(NSOSStatusErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}});
}

std::string avText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Writes an M4A/MP4 header whose movie time counts the audio's own frames. The edit list that
// hides the encoder's priming and last packet's padding is timed in movie units, by default
// milliseconds, which would round a length that is no whole number of them (4000 frames at
// 44.1 kHz read back as 3969).
int writeHeaderInFrames(AVFormatContext* out, int sampleRate) {
    AVDictionary* options = nullptr;
    // Must be set before the header is written, since the muxer fixes its timescale there. A rate
    // of zero or less falls back to 1000, the default of milliseconds.
    av_dict_set_int(&options, "movie_timescale", sampleRate > 0 ? sampleRate : 1000, 0);
    const int r = avformat_write_header(out, &options);
    // avformat_write_header leaves the entries it did not use in the dictionary, so it is freed
    // whether or not the header succeeded.
    av_dict_free(&options);
    return r;
}

// Translates the requested layout into a libsndfile format and leaves the sample conversion to
// libsndfile. Owns file_, which is non-null just while the file is open.
class PCMEncoder : public ExtAudioFileEncoder {
public:
    PCMEncoder(const URL& url, AudioFileTypeID type, const AudioStreamBasicDescription& requested) {
        if (requested.mFormatID != kAudioFormatLinearPCM) fail(kAudioFileUnsupportedDataFormatError, "not linear PCM");
        const int container = type == kAudioFileWAVEType ? SF_FORMAT_WAV
                              : type == kAudioFileAIFFType ? SF_FORMAT_AIFF
                                                           : SF_FORMAT_CAF;
        const bool isFloat = requested.mFormatFlags & kAudioFormatFlagIsFloat;
        const std::uint32_t bits = requested.mBitsPerChannel;
        bool bigEndian = (requested.mFormatFlags & kAudioFormatFlagIsBigEndian) != 0;
        int subtype = 0;
        if (isFloat) {
            // Zero marks a depth with no match, such as 16-bit float or 20-bit integer, and is
            // refused below.
            subtype = bits == 32 ? SF_FORMAT_FLOAT : bits == 64 ? SF_FORMAT_DOUBLE : 0;
        } else if (bits == 8) {
            subtype = container == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
        } else {
            subtype = bits == 16 ? SF_FORMAT_PCM_16 : bits == 24 ? SF_FORMAT_PCM_24 : bits == 32 ? SF_FORMAT_PCM_32 : 0;
        }
        if (subtype == 0) fail(kAudioFileUnsupportedDataFormatError, "unsupported bit depth");
        // Corrected before format_ is filled, so a big-endian request for WAVE is reported as the
        // little-endian file it becomes. Single-byte samples have no byte order to report.
        if (container == SF_FORMAT_WAV) bigEndian = false;
        if (bits == 8) bigEndian = false;
        SF_INFO info{};
        info.samplerate = static_cast<int>(requested.mSampleRate);
        info.channels = static_cast<int>(requested.mChannelsPerFrame);
        info.format = container | subtype | (container == SF_FORMAT_WAV || bits == 8 ? SF_ENDIAN_FILE
                                             : bigEndian                 ? SF_ENDIAN_BIG
                                                                         : SF_ENDIAN_LITTLE);
        // Comparing the truncated rate with the request refuses fractional rates: 44100.5 becomes
        // 44100 and no longer matches. The check comes before sf_open, so a format that cannot be
        // held does not truncate an existing file.
        if (requested.mSampleRate < 1 || requested.mSampleRate > 1e6 || info.channels < 1 || info.channels > 64 ||
            static_cast<double>(info.samplerate) != requested.mSampleRate || !sf_format_check(&info))
            fail(kAudioFileUnsupportedDataFormatError, "the container cannot hold this format");
        // The last step that can be refused. The destructor does not run when a constructor
        // throws, so a check that fails after this point would have to close the handle itself.
        file_ = sf_open(url.path().c_str(), SFM_WRITE, &info);
        if (!file_) {
            fail(errno == EACCES ? kAudioFilePermissionsError : kAudioFileUnspecifiedError,
                 url.path() + ": " + sf_strerror(nullptr));
        }
        // Clamps samples beyond full scale to the integer limits; without it a loud peak could
        // wrap round to the opposite sign.
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        format_.mSampleRate = requested.mSampleRate;
        format_.mFormatID = kAudioFormatLinearPCM;
        // Describes the samples as stored, not as asked for: 8-bit WAVE gets no signed flag,
        // because its subtype is unsigned.
        format_.mFormatFlags = kAudioFormatFlagIsPacked |
                               (isFloat ? kAudioFormatFlagIsFloat
                                        : (subtype == SF_FORMAT_PCM_U8 ? 0 : kAudioFormatFlagIsSignedInteger)) |
                               (bigEndian ? kAudioFormatFlagIsBigEndian : 0);
        format_.mChannelsPerFrame = requested.mChannelsPerFrame;
        format_.mBitsPerChannel = bits;
        format_.mFramesPerPacket = 1;
        // For example, 24-bit stereo gives 24 / 8 * 2 = 6 bytes a frame, and with one frame per
        // packet the packet size is the same.
        format_.mBytesPerFrame = bits / 8 * requested.mChannelsPerFrame;
        format_.mBytesPerPacket = format_.mBytesPerFrame;
    }

    // Closes a file that finish has not closed. The result is dropped, as a destructor must not
    // throw, so a caller who needs to know that the file is complete calls finish.
    ~PCMEncoder() override {
        if (file_) sf_close(file_);
    }

    void write(const double* frames, std::size_t count) override {
        if (!file_) fail(kAudioFileNotOpenError, "the file is closed");
        const sf_count_t put = sf_writef_double(file_, frames, static_cast<sf_count_t>(count));
        // Frames that did reach the file are counted even when the write falls short and the next
        // line throws.
        if (put > 0) written_ += put;
        if (put != static_cast<sf_count_t>(count)) fail(kAudioFileUnspecifiedError, sf_strerror(file_));
    }

    void finish() override {
        if (!file_) return;
        SNDFILE* f = file_;
        // Cleared before the close, so a failed close is not tried again by a second finish or by
        // the destructor.
        file_ = nullptr;
        if (sf_close(f) != 0) fail(kAudioFileUnspecifiedError, "the file could not be completed");
    }

private:
    SNDFILE* file_ = nullptr;
};

// Collects samples per channel in planes_ until a full codec frame is held, encodes it and muxes
// the resulting packets. The raw FFmpeg pointers are owned here and freed by release, except
// stream_, which belongs to out_.
class AACEncoder : public ExtAudioFileEncoder {
public:
    AACEncoder(const URL& url, AudioFileTypeID type, const AudioStreamBasicDescription& requested,
               std::uint32_t bitRate) {
        // The destructor does not run when the constructor throws, so whatever init had allocated
        // by then is released here.
        try {
            init(url, type, requested, bitRate);
        } catch (...) {
            release();
            throw;
        }
    }

    // Writes neither the held samples nor the trailer; finish must have run for those to reach the
    // file.
    ~AACEncoder() override { release(); }

    void write(const double* frames, std::size_t count) override {
        if (!open_) fail(kAudioFileNotOpenError, "the file is closed");
        const std::size_t channels = format_.mChannelsPerFrame;
        for (std::size_t i = 0; i < count; ++i) {
            // The encoder takes planar floats, so each interleaved frame is split over the channel
            // planes, which therefore stay equally long.
            for (std::size_t c = 0; c < channels; ++c)
                planes_[c].push_back(static_cast<float>(frames[i * channels + c]));
            // Fewer than frameSize_ frames remain held between calls. With a frame size of 1024, a
            // first write of 2500 frames encodes two full frames and keeps 452 for later.
            if (planes_[0].size() == frameSize_) encodeHeld();
        }
        // Counts accepted frames, including those still held in planes_. If encoding throws, this
        // call's frames are not added.
        written_ += static_cast<std::int64_t>(count);
    }

    void finish() override {
        if (!open_) return;
        // Set first, so that after a failure a second finish returns at once instead of draining
        // the encoder again.
        open_ = false;
        // The last frame may be shorter than frameSize_; it must go in before the drain starts,
        // since the encoder takes no input after that.
        if (!planes_[0].empty()) encodeHeld();
        // A null frame tells the encoder that the input has ended, and send then writes out the
        // packets it was still holding back.
        send(nullptr);
        int r = av_write_trailer(out_);
        // Closed even if the trailer failed, and set to null, so release does not close it twice.
        // When both steps fail, the trailer's error is the one reported.
        int c = avio_closep(&out_->pb);
        if (r < 0 || c < 0) fail(kAudioFileUnspecifiedError, "the file could not be completed: " + avText(r < 0 ? r : c));
    }

private:
    // The order matters: the codec is opened before its parameters are copied to the stream, and
    // the header comes after both, because it is built from those parameters.
    void init(const URL& url, AudioFileTypeID type, const AudioStreamBasicDescription& requested,
              std::uint32_t bitRate) {
        if (requested.mFormatID != kAudioFormatMPEG4AAC) fail(kAudioFileUnsupportedDataFormatError, "not AAC");
        const char* muxer = type == kAudioFileM4AType ? "ipod" : "mp4";
        if (avformat_alloc_output_context2(&out_, nullptr, muxer, url.path().c_str()) < 0 || !out_)
            fail(kAudioFileUnspecifiedError, "no muxer");
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec) fail(kAudioFileUnsupportedDataFormatError, "no AAC encoder");
        const auto channels = static_cast<int>(requested.mChannelsPerFrame);
        const auto rate = static_cast<int>(requested.mSampleRate);
        if (channels < 1 || channels > 8 || rate < 1 || static_cast<double>(rate) != requested.mSampleRate)
            fail(kAudioFileUnsupportedDataFormatError, "AAC cannot hold this channel count or rate");
        ctx_ = avcodec_alloc_context3(codec);
        ctx_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        ctx_->sample_rate = rate;
        av_channel_layout_default(&ctx_->ch_layout, channels);
        ctx_->bit_rate = bitRate;
        ctx_->time_base = AVRational{1, rate};
        // Must be set before avcodec_open2. Such containers keep the codec configuration in their
        // header rather than in the packets, and the encoder produces it on opening.
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(ctx_, codec, nullptr);
        if (r < 0) fail(kAudioFileUnsupportedDataFormatError, "the AAC encoder refuses this format: " + avText(r));
        stream_ = avformat_new_stream(out_, nullptr);
        if (!stream_ || avcodec_parameters_from_context(stream_->codecpar, ctx_) < 0)
            fail(kAudioFileUnspecifiedError, "no stream");
        // A hint to the muxer, which may choose another time base while writing the header; send
        // rescales for that reason.
        stream_->time_base = ctx_->time_base;
        r = avio_open(&out_->pb, url.path().c_str(), AVIO_FLAG_WRITE);
        if (r < 0) fail(r == AVERROR(EACCES) ? kAudioFilePermissionsError : kAudioFileUnspecifiedError,
                        url.path() + ": " + avText(r));
        r = writeHeaderInFrames(out_, rate);
        if (r < 0) fail(kAudioFileUnspecifiedError, "cannot write the header: " + avText(r));
        // Set once the header is out, as finish may write a trailer only after a header.
        open_ = true;
        frameSize_ = ctx_->frame_size > 0 ? static_cast<std::size_t>(ctx_->frame_size) : 1024;
        planes_.assign(static_cast<std::size_t>(channels), {});
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        format_.mSampleRate = rate;
        format_.mFormatID = kAudioFormatMPEG4AAC;
        format_.mChannelsPerFrame = requested.mChannelsPerFrame;
        format_.mFramesPerPacket = static_cast<std::uint32_t>(frameSize_);
    }

    // Also serves a half-finished init, since the FFmpeg free functions accept pointers that are
    // still null. The output must be closed first, because freeing the context does not close it.
    void release() {
        if (out_ && out_->pb) avio_closep(&out_->pb);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&ctx_);
        avformat_free_context(out_);
        out_ = nullptr;
    }

    void encodeHeld() {
        const int n = static_cast<int>(planes_[0].size());
        // Drops the reference to the previous buffer; the encoder may still hold its own, so each
        // frame gets a fresh buffer below instead of overwriting the old one.
        av_frame_unref(frame_);
        frame_->nb_samples = n;
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = ctx_->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &ctx_->ch_layout);
        // Sizes the buffer from the sample count, format and channel layout, so those are set
        // before it.
        if (av_frame_get_buffer(frame_, 0) < 0) fail(kAudioFileUnspecifiedError, "out of memory");
        for (std::size_t c = 0; c < planes_.size(); ++c) {
            std::memcpy(frame_->extended_data[c], planes_[c].data(), planes_[c].size() * sizeof(float));
            planes_[c].clear();
        }
        // Timestamps count audio frames, matching the codec's time base of 1/rate: with full
        // frames of 1024 they run 0, 1024, 2048.
        frame_->pts = pts_;
        pts_ += n;
        send(frame_);
    }

    void send(AVFrame* frame) {
        int r = avcodec_send_frame(ctx_, frame);
        if (r < 0) fail(kAudioFileUnspecifiedError, "encoding failed: " + avText(r));
        // One frame may yield no packet or several. Reading until the encoder asks for more input
        // (EAGAIN) or has been drained (EOF) leaves it able to accept the next frame.
        for (;;) {
            r = avcodec_receive_packet(ctx_, packet_);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            if (r < 0) fail(kAudioFileUnspecifiedError, "encoding failed: " + avText(r));
            av_packet_rescale_ts(packet_, ctx_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            // Takes over the packet's data and leaves packet_ blank, ready for the next receive.
            r = av_interleaved_write_frame(out_, packet_);
            if (r < 0) fail(kAudioFileUnspecifiedError, "writing failed: " + avText(r));
        }
    }

    AVFormatContext* out_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool open_ = false;
    std::size_t frameSize_ = 1024;
    std::vector<std::vector<float>> planes_;
    std::int64_t pts_ = 0;
};
// Copies the packets of the first audio stream that overlap frames [start, end) into a new M4A/MP4.
void copyPackets(const std::string& from, const std::string& to, AudioFileTypeID container, std::int64_t start,
                 std::int64_t end) {
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    // Captures by reference, so it sees whatever the pointers hold when it runs, on success or
    // failure; those still null are accepted by the free functions.
    auto cleanup = [&] {
        av_packet_free(&packet);
        if (out && out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
        avformat_close_input(&in);
    };
    try {
        if (avformat_open_input(&in, from.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(in, nullptr) < 0)
            fail(kAudioFileUnsupportedDataFormatError, "the source cannot be opened");
        const int index = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index < 0) fail(kAudioFileUnsupportedDataFormatError, "the source has no audio");
        AVStream* source = in->streams[index];
        if (source->codecpar->codec_id != AV_CODEC_ID_AAC && source->codecpar->codec_id != AV_CODEC_ID_ALAC)
            fail(kAudioFileUnsupportedDataFormatError, "this data cannot be passed through into the file type");
        // Any type other than M4A gets the mp4 muxer.
        const char* muxer = container == kAudioFileM4AType ? "ipod" : "mp4";
        if (avformat_alloc_output_context2(&out, nullptr, muxer, to.c_str()) < 0 || !out) fail(kAudioFileUnsupportedDataFormatError, "no muxer");
        AVStream* target = avformat_new_stream(out, nullptr);
        if (!target || avcodec_parameters_copy(target->codecpar, source->codecpar) < 0) fail(kAudioFileUnsupportedDataFormatError, "no stream");
        // The source container's tag may be unknown to the new one; zero lets the muxer choose its
        // own.
        target->codecpar->codec_tag = 0;
        target->time_base = source->time_base;
        if (avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE) < 0) fail(kAudioFileUnsupportedDataFormatError, "the file cannot be made");
        const int rate = source->codecpar->sample_rate > 0 ? source->codecpar->sample_rate : 1;
        if (writeHeaderInFrames(out, rate) < 0) fail(kAudioFileUnsupportedDataFormatError, "the header cannot be written");
        // Frame numbers are turned into the source's time units once, so the loop can compare
        // packet times directly.
        const std::int64_t startTs = av_rescale_q(start, AVRational{1, rate}, source->time_base);
        const std::int64_t endTs = av_rescale_q(end, AVRational{1, rate}, source->time_base);
        while (av_read_frame(in, packet) >= 0) {
            const bool mine = packet->stream_index == index;
            const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // Keeps a packet that overlaps the range even partly. With 1024-frame packets, a
            // 1/rate time base and the range [1500, 3000), those at 1024 and 2048 are kept, while
            // those at 0 and 3072 are not.
            if (mine && pts != AV_NOPTS_VALUE && pts + packet->duration > startTs && pts < endTs) {
                // Makes the requested start time zero. A first packet that begins earlier gets a
                // negative time: 1024 - 1500 = -476 in that example.
                if (packet->pts != AV_NOPTS_VALUE) packet->pts -= startTs;
                if (packet->dts != AV_NOPTS_VALUE) packet->dts -= startTs;
                packet->stream_index = target->index;
                // The byte position belonged to the source file; -1 means unknown.
                packet->pos = -1;
                av_packet_rescale_ts(packet, source->time_base, target->time_base);
                if (av_interleaved_write_frame(out, packet) < 0) fail(kAudioFileUnsupportedDataFormatError, "a packet cannot be written");
            }
            // Frees the data of skipped packets; one that was written is already blank, so this
            // does nothing to it.
            av_packet_unref(packet);
        }
        if (av_write_trailer(out) < 0) fail(kAudioFileUnsupportedDataFormatError, "the file cannot be completed");
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}
}  // namespace

void ExtAudioFileCopyPackets(const URL& from, const URL& to, AudioFileTypeID container, std::int64_t start,
                             std::int64_t end) {
    copyPackets(from.path(), to.path(), container, start, end);
}

// The PCM containers ignore bitRate. The constructors do the format checks, so their errors pass
// straight through to the caller.
std::unique_ptr<ExtAudioFileEncoder> ExtAudioFileEncoder::create(const URL& url, AudioFileTypeID fileType,
                                                                 const AudioStreamBasicDescription& format,
                                                                 std::uint32_t bitRate) {
    switch (fileType) {
        case kAudioFileWAVEType:
        case kAudioFileAIFFType:
        case kAudioFileCAFType: return std::make_unique<PCMEncoder>(url, fileType, format);
        case kAudioFileM4AType:
        case kAudioFileMPEG4Type:
            CodecLogRouteMessages();
            return std::make_unique<AACEncoder>(url, fileType, format, bitRate);
        default: fail(kAudioFileUnsupportedFileTypeError, "cannot write this file type");
    }
}
