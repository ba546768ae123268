/*
 * Encodes a generated 441 Hz sine with FFmpeg's MP2 encoder and returns the packets joined as raw
 * bytes, with no container. One reused frame is filled, sent and drained block by block, then the
 * encoder is flushed.
 */
#include "platform/testing/MPEGFrames.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdint>

std::string MPEGLayer2Frames(int channels, int sampleRate, std::size_t frames, double amplitude) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!codec) return {};
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = sampleRate;
    ctx->bit_rate = channels > 1 ? 128000 : 64000;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    // The layout and the other settings must be in place before the codec is opened, which checks
    // them and sets `frame_size`.
    av_channel_layout_default(&ctx->ch_layout, channels);
    std::string out;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        frame->nb_samples = ctx->frame_size;
        frame->format = ctx->sample_fmt;
        frame->sample_rate = sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        av_frame_get_buffer(frame, 0);
        auto drain = [&] {
            while (avcodec_receive_packet(ctx, packet) == 0) {
                out.append(reinterpret_cast<const char*>(packet->data), static_cast<std::size_t>(packet->size));
                av_packet_unref(packet);
            }
        };
        // Layer II holds 1152 samples a frame, so asking for 2000 frames sends two blocks and
        // encodes 2304.
        for (std::size_t done = 0; done < frames; done += static_cast<std::size_t>(frame->nb_samples)) {
            // The encoder may still hold a reference to the previous block's buffer, so it is made
            // writable before being refilled.
            av_frame_make_writable(frame);
            auto* samples = reinterpret_cast<std::int16_t*>(frame->data[0]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Time counts from the start of the stream, which keeps the sine's phase
                // continuous across blocks.
                const double t = static_cast<double>(done + static_cast<std::size_t>(i)) / sampleRate;
                const auto v = static_cast<std::int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * 441 * t)));
                for (int c = 0; c < channels; ++c) samples[i * channels + c] = v;
            }
            avcodec_send_frame(ctx, frame);
            drain();
        }
        // A null frame ends the input, so the encoder hands over packets it still holds.
        avcodec_send_frame(ctx, nullptr);
        drain();
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}
