#include "platform/audiotoolbox/ExtAudioFileDecoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audiotoolbox/CodecLog.hpp"
#include "platform/audiotoolbox/ExtAudioFileSamples.hpp"
#include "platform/avfoundation/AVAudioFile.hpp"
#include "platform/foundation/NSError.hpp"
#include "platform/foundation/RegularFile.hpp"

namespace {
[[noreturn]] void fail(std::int64_t code, const std::string& reason) {
    throw NSError(NSOSStatusErrorDomain, code, {{NSLocalizedFailureReasonErrorKey, reason}});
}

std::string avText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Through the platform audio file: float64 interleaved, which holds every integer depth exactly.
class FileDecoder : public ExtAudioFileDecoder {
public:
    explicit FileDecoder(const URL& url)
        : file_(AVAudioFile::forReading(url, AVAudioCommonFormat::pcmFormatFloat64, true)) {
        format_ = file_->fileFormat()->streamDescription();
        length_ = file_->length();
    }

    std::size_t read(double* out, std::size_t frames) override {
        std::size_t done = 0;
        const std::uint32_t channels = channelCount();
        while (done < frames) {
            auto chunk = static_cast<AVAudioFrameCount>(std::min<std::size_t>(frames - done, kChunk));
            if (!buffer_ || buffer_->frameCapacity() < chunk)
                buffer_ = AVAudioPCMBuffer::create(file_->processingFormat(), kChunk);
            file_->read(*buffer_, chunk);
            const AVAudioFrameCount got = buffer_->frameLength();
            const auto* data = static_cast<const double*>(buffer_->audioBufferList()->mBuffers[0].mData);
            std::copy(data, data + std::size_t{got} * channels, out + done * channels);
            done += got;
            if (got < chunk) break;
        }
        return done;
    }

    void skip(std::int64_t frames) override { file_->setFramePosition(file_->framePosition() + frames); }

private:
    static constexpr AVAudioFrameCount kChunk = 8192;
    std::shared_ptr<AVAudioFile> file_;
    std::shared_ptr<AVAudioPCMBuffer> buffer_;
};

AudioFormatID formatIDOf(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_AAC: return kAudioFormatMPEG4AAC;
        case AV_CODEC_ID_MP3: return kAudioFormatMPEGLayer3;
        case AV_CODEC_ID_MP2: return 0x2E6D7032;      // '.mp2'
        case AV_CODEC_ID_MP1: return 0x2E6D7031;      // '.mp1'
        case AV_CODEC_ID_FLAC: return kAudioFormatFLAC;
        case AV_CODEC_ID_ALAC: return 0x616C6163;     // 'alac'
        case AV_CODEC_ID_OPUS: return 0x6F707573;     // 'opus'
        case AV_CODEC_ID_VORBIS: return 0x766F7262;   // 'vorb'
        case AV_CODEC_ID_AC3: return 0x61632D33;      // 'ac-3'
        default: return 0x3F3F3F3F;                   // '????'
    }
}

// The stream as a description: raw PCM codecs keep their depth and byte order.
AudioStreamBasicDescription describe(const AVCodecContext& ctx) {
    AudioStreamBasicDescription d;
    d.mSampleRate = ctx.sample_rate;
    d.mChannelsPerFrame = static_cast<std::uint32_t>(ctx.ch_layout.nb_channels);
    const AVCodecDescriptor* desc = avcodec_descriptor_get(ctx.codec_id);
    const int bits = av_get_bits_per_sample(ctx.codec_id);
    const std::string name = desc ? desc->name : "";
    if (name.rfind("pcm_", 0) == 0 && bits % 8 == 0 && bits > 0 && name.find("law") == std::string::npos) {
        d.mFormatID = kAudioFormatLinearPCM;
        d.mBitsPerChannel = static_cast<std::uint32_t>(bits);
        d.mFormatFlags = kAudioFormatFlagIsPacked;
        if (name[4] == 'f') d.mFormatFlags |= kAudioFormatFlagIsFloat;
        if (name[4] == 's') d.mFormatFlags |= kAudioFormatFlagIsSignedInteger;
        if (name.size() >= 2 && name.compare(name.size() - 2, 2, "be") == 0 && bits > 8)
            d.mFormatFlags |= kAudioFormatFlagIsBigEndian;
        d.mFramesPerPacket = 1;
        d.mBytesPerFrame = d.mBitsPerChannel / 8 * d.mChannelsPerFrame;
        d.mBytesPerPacket = d.mBytesPerFrame;
    } else {
        d.mFormatID = formatIDOf(ctx.codec_id);
        d.mFramesPerPacket = ctx.frame_size > 0 ? static_cast<std::uint32_t>(ctx.frame_size) : 0;
    }
    return d;
}

class CodecDecoder : public ExtAudioFileDecoder {
public:
    explicit CodecDecoder(const std::string& path) {
        try {
            init(path);
        } catch (...) {
            release();
            throw;
        }
    }

    ~CodecDecoder() override { release(); }

private:
    void init(const std::string& path) {
        CodecLogRouteMessages();
        std::string why;
        int error = 0;
        const int fd = BROpenRegularFileDescriptor(path.c_str(), why, nullptr, &error);
        if (fd < 0) {
            fail(error == ENOENT ? kAudioFileFileNotFoundError : kAudioFileInvalidFileError,
                 "cannot open " + path + " because " + why);
        }
        ::close(fd);
        int r = avformat_open_input(&fmt_, path.c_str(), nullptr, nullptr);
        if (r < 0) fail(kAudioFileUnsupportedFileTypeError, path + ": " + avText(r));
        r = avformat_find_stream_info(fmt_, nullptr);
        if (r < 0) fail(kAudioFileInvalidFileError, path + ": " + avText(r));
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) fail(kAudioFileUnsupportedDataFormatError, path + ": no audio that can be decoded");
        AVStream* st = fmt_->streams[stream_];
        ctx_ = avcodec_alloc_context3(codec);
        if (!ctx_ || avcodec_parameters_to_context(ctx_, st->codecpar) < 0) fail(kAudioFileUnspecifiedError, "codec");
        ctx_->pkt_timebase = st->time_base;
        r = avcodec_open2(ctx_, codec, nullptr);
        if (r < 0) fail(kAudioFileUnsupportedDataFormatError, path + ": " + avText(r));
        if (ctx_->ch_layout.nb_channels <= 0 || ctx_->sample_rate <= 0)
            fail(kAudioFileInvalidFileError, path + ": no usable channel count or sample rate");
        if (!configure(ctx_->ch_layout, ctx_->sample_rate, ctx_->sample_fmt))
            fail(kAudioFileUnsupportedDataFormatError, path + ": cannot convert samples");
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        format_ = describe(*ctx_);

        // A length guessed from the bit rate is no length, nor is an MPEG stream's, which counts
        // the encoder's delay and padding the decoder drops: the caller counts instead.
        const AVRational perFrame{1, ctx_->sample_rate};
        const bool mpeg = ctx_->codec_id == AV_CODEC_ID_MP1 || ctx_->codec_id == AV_CODEC_ID_MP2 ||
                          ctx_->codec_id == AV_CODEC_ID_MP3;
        if (mpeg || fmt_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
            limit_ = -1;
        } else if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
            limit_ = av_rescale_q(st->duration, st->time_base, perFrame);
        } else if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0) {
            limit_ = av_rescale(fmt_->duration, ctx_->sample_rate, AV_TIME_BASE);
        }
        length_ = limit_ >= 0 ? limit_ : 0;
    }

    // Sets the converter up for frames of this layout, rate and sample format. Their channels
    // stay as they are (mapped to the stream's afterwards); a rate of their own is converted to
    // the stream's.
    bool configure(const AVChannelLayout& layout, int rate, int sampleFormat) {
        AVChannelLayout in{};
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&in, layout.nb_channels);
        } else if (av_channel_layout_copy(&in, &layout) < 0) {
            return false;
        }
        const int outRate = format_.mSampleRate > 0 ? static_cast<int>(format_.mSampleRate) : rate;
        swr_free(&swr_);
        const int r = swr_alloc_set_opts2(&swr_, &in, AV_SAMPLE_FMT_DBL, outRate, &in,
                                          static_cast<AVSampleFormat>(sampleFormat), rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (r < 0 || swr_init(swr_) < 0) {
            swr_free(&swr_);
            return false;
        }
        av_channel_layout_uninit(&swrLayout_);
        av_channel_layout_copy(&swrLayout_, &layout);
        swrRate_ = rate;
        swrFormat_ = sampleFormat;
        swrChannels_ = static_cast<std::uint32_t>(layout.nb_channels);
        return true;
    }

    void release() {
        av_channel_layout_uninit(&swrLayout_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        swr_free(&swr_);
        avcodec_free_context(&ctx_);
        avformat_close_input(&fmt_);
    }

public:
    std::size_t read(double* out, std::size_t frames) override {
        const std::uint32_t channels = channelCount();
        if (limit_ >= 0) frames = static_cast<std::size_t>(std::min<std::int64_t>(frames, limit_ - delivered_));
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t held = pending_.size() / channels - pendingAt_;
            if (held > 0) {
                const std::size_t n = std::min(held, frames - done);
                const double* from = pending_.data() + pendingAt_ * channels;
                std::copy(from, from + n * channels, out + done * channels);
                pendingAt_ += n;
                done += n;
                continue;
            }
            if (finished_ || !decodeMore()) break;
        }
        delivered_ += static_cast<std::int64_t>(done);
        return done;
    }

private:
    // Refills `pending_` with the next decoded frame; false at the end of the stream.
    bool decodeMore() {
        pending_.clear();
        pendingAt_ = 0;
        for (;;) {
            int r = avcodec_receive_frame(ctx_, frame_);
            if (r == 0) {
                damagedInARow_ = 0;
                convert();
                av_frame_unref(frame_);
                if (!pending_.empty()) return true;
                continue;
            }
            if (r == AVERROR_EOF) {
                if (finished_) return false;
                finished_ = true;
                drainConverter();
                return !pending_.empty();
            }
            // A damaged frame is dropped, as decoders of these streams do, unless nothing but
            // damage follows; what the codec says of it is in the log.
            if (r == AVERROR_INVALIDDATA && ++damagedInARow_ < kMostDamagedInARow) continue;
            if (r != AVERROR(EAGAIN)) fail(kAudioFileInvalidFileError, "decoding failed: " + avText(r));
            feed();
        }
    }

    // Hands the decoder the next packet of the stream, or the end of the stream.
    void feed() {
        for (;;) {
            int r = av_read_frame(fmt_, packet_);
            if (r < 0) {
                avcodec_send_packet(ctx_, nullptr);
                return;
            }
            if (packet_->stream_index != stream_) {
                av_packet_unref(packet_);
                continue;
            }
            r = avcodec_send_packet(ctx_, packet_);
            av_packet_unref(packet_);
            if (r == AVERROR_INVALIDDATA && ++damagedInARow_ < kMostDamagedInARow) continue;
            if (r < 0 && r != AVERROR(EAGAIN)) fail(kAudioFileInvalidFileError, "damaged audio data: " + avText(r));
            return;
        }
    }

    void convert() {
        if (frame_->ch_layout.nb_channels <= 0 || frame_->sample_rate <= 0 || !frame_->extended_data)
            fail(kAudioFileInvalidFileError, "damaged audio data: a frame without channels or rate");
        // A damaged stream may change its channels, rate or sample format from one frame to the
        // next: the converter follows, and what the old one still holds comes first.
        if (av_channel_layout_compare(&frame_->ch_layout, &swrLayout_) != 0 || frame_->sample_rate != swrRate_ ||
            frame_->format != swrFormat_) {
            drainConverter();
            if (!configure(frame_->ch_layout, frame_->sample_rate, frame_->format))
                fail(kAudioFileInvalidFileError, "damaged audio data: samples that cannot be converted");
        }
        convertSamples(const_cast<const std::uint8_t**>(frame_->extended_data), frame_->nb_samples);
    }

    void drainConverter() {
        if (swr_ && swrRate_ != static_cast<int>(format_.mSampleRate)) convertSamples(nullptr, 0);
    }

    // Appends to `pending_`, in the stream's channels.
    void convertSamples(const std::uint8_t** in, int count) {
        const int room = swr_get_out_samples(swr_, count);
        if (room <= 0) return;
        const std::uint32_t channels = channelCount();
        converted_.resize(static_cast<std::size_t>(room) * swrChannels_);
        auto* to = reinterpret_cast<std::uint8_t*>(converted_.data());
        const int made = swr_convert(swr_, &to, room, in, count);
        if (made < 0) fail(kAudioFileInvalidFileError, "cannot convert samples: " + avText(made));
        const std::size_t at = pending_.size();
        pending_.resize(at + static_cast<std::size_t>(made) * channels);
        if (swrChannels_ == channels) {
            std::copy_n(converted_.data(), static_cast<std::size_t>(made) * channels, pending_.data() + at);
        } else {
            ExtAudioFileMapChannels(converted_.data(), swrChannels_, pending_.data() + at, channels,
                                    static_cast<std::size_t>(made));
        }
    }

    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVChannelLayout swrLayout_{};  // what `swr_` takes
    int swrRate_ = 0;
    int swrFormat_ = -1;
    std::uint32_t swrChannels_ = 0;
    std::vector<double> converted_;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    static constexpr int kMostDamagedInARow = 64;
    int damagedInARow_ = 0;
    bool finished_ = false;
    std::vector<double> pending_;
    std::size_t pendingAt_ = 0;
    std::int64_t delivered_ = 0;
    std::int64_t limit_ = -1;
};
}  // namespace

std::unique_ptr<ExtAudioFileDecoder> ExtAudioFileDecoder::open(const URL& url) {
    return std::make_unique<FileDecoder>(url);
}

std::unique_ptr<ExtAudioFileDecoder> ExtAudioFileDecoder::openWithCodecs(const URL& url) {
    return std::make_unique<CodecDecoder>(url.path());
}

void ExtAudioFileDecoder::skip(std::int64_t frames) {
    std::vector<double> drop(4096 * std::size_t{channelCount()});
    while (frames > 0) {
        std::size_t got = read(drop.data(), static_cast<std::size_t>(std::min<std::int64_t>(frames, 4096)));
        if (got == 0) break;
        frames -= static_cast<std::int64_t>(got);
    }
}
