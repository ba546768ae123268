/*
 * Converts deinterleaved float audio between sample rates with libsoxr, as a stream or as one
 * whole buffer. For a stream, the constructor primes the resampler with silence, `feed` pushes the
 * input chunk through it and appends the result to `out_`, and `take` hands out frames from the
 * front. `have_` counts the frames waiting there, and `skip_` the output of the priming still to
 * be dropped. The whole-buffer conversion uses none of this state.
 */
#include "platform/avfoundation/AVAudioRateConverter.hpp"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/foundation/NSError.hpp"

namespace {
[[noreturn]] void refuse() {
    throw NSError(NSOSStatusErrorDomain, kAudio_ParamError,
                  {{NSLocalizedFailureReasonErrorKey, std::string("cannot convert between these rates")}});
}

soxr* makeSoxr(double inputRate, double outputRate, std::uint32_t channels) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative rates; infinity
    // needs the separate test.
    if (channels == 0 || !(inputRate > 0) || !(outputRate > 0) || !std::isfinite(inputRate) || !std::isfinite(outputRate))
        refuse();
    // The _S sample type means split channels: libsoxr takes an array of channel pointers instead
    // of interleaved samples.
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr* s = soxr_create(inputRate, outputRate, channels, &error, &io, &quality, nullptr);
    if (!s || error) {
        if (s) soxr_delete(s);
        refuse();
    }
    return s;
}

// Enough chunks that libsoxr's queues have reached their working size.
constexpr std::uint32_t kPrimingFrames = 32768;
}  // namespace

AVAudioRateConverter::AVAudioRateConverter(double inputRate, double outputRate, std::uint32_t channels,
                                           std::uint32_t chunkFrames, std::uint32_t maximumOutputFrames)
    : inputRate_(inputRate), outputRate_(outputRate), channels_(channels), chunk_(std::max<std::uint32_t>(chunkFrames, 1)),
      maxOut_(maximumOutputFrames) {
    soxr_ = makeSoxr(inputRate, outputRate, channels);
    const double ratio = outputRate / inputRate;
    // `render` feeds another chunk while fewer than `maxOut_` frames wait, so at least four chunks
    // of output plus 8192 frames are free at that point. With 512 for both sizes and 48000 to
    // 44100 Hz this is 512 + 4 * 471 + 8192 = 10588.
    const auto capacity = static_cast<std::size_t>(maxOut_ + 4 * std::ceil(chunk_ * ratio) + 8192);
    in_.assign(channels, std::vector<float>(chunk_, 0.0f));
    out_.assign(channels, std::vector<float>(capacity, 0.0f));
    // These pointers stay valid as long as the vectors in `in_` are not resized.
    for (auto& c : in_) inPointers_.push_back(c.data());
    feedPointers_.resize(channels);
    outPointers_.resize(channels);
    // Prime on silence; the output from the first real frame on is the signal's own.
    const std::uint32_t chunks = std::max<std::uint32_t>(64, (kPrimingFrames + chunk_ - 1) / chunk_);
    std::int64_t made = 0;
    for (std::uint32_t i = 0; i < chunks; ++i) {
        feed(chunk_);
        made += static_cast<std::int64_t>(have_);
        have_ = 0;
    }
    // The silence's full share of output less what has come out is still held back by the filter.
    // For 32768 frames at ratio 0.91875 the share is 30106; had 30000 come out, 106 would remain
    // to drop.
    skip_ = std::max<std::int64_t>(0, std::llround(double(chunks) * chunk_ * ratio) - made);
}

AVAudioRateConverter::~AVAudioRateConverter() {
    if (soxr_) soxr_delete(soxr_);
}

void AVAudioRateConverter::feed(std::uint32_t frames) {
    std::size_t offset = 0;
    while (offset < frames) {
        const std::size_t room = out_[0].size() - have_;
        for (std::uint32_t c = 0; c < channels_; ++c) {
            feedPointers_[c] = in_[c].data() + offset;
            outPointers_[c] = out_[c].data() + have_;
        }
        std::size_t used = 0, made = 0;
        soxr_process(soxr_, feedPointers_.data(), frames - offset, &used, outPointers_.data(), room, &made);
        // Drops from the front of the new output and closes the gap. With 106 to skip and 470
        // made, 364 are kept; with 40 made, all go and 66 remain for the next pass.
        if (skip_ > 0 && made > 0) {
            const auto drop = static_cast<std::size_t>(std::min<std::int64_t>(skip_, static_cast<std::int64_t>(made)));
            for (std::uint32_t c = 0; c < channels_; ++c)
                std::memmove(out_[c].data() + have_, out_[c].data() + have_ + drop, (made - drop) * sizeof(float));
            skip_ -= static_cast<std::int64_t>(drop);
            made -= drop;
        }
        have_ += made;
        offset += used;
        if (used == 0 && made == 0) break;  // no room: the rest stays with libsoxr
    }
}

void AVAudioRateConverter::take(float* const* out, std::uint32_t frames) {
    const std::size_t n = std::min<std::size_t>(frames, have_);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        std::memcpy(out[c], out_[c].data(), n * sizeof(float));
        if (n < frames) std::memset(out[c] + n, 0, (frames - n) * sizeof(float));
        // Moves the unread frames to the front, where the next call reads and `feed` appends: 700
        // waiting less 512 taken leaves 188. The ranges may overlap, hence memmove. `have_`
        // changes after the loop because each channel needs the old count.
        std::memmove(out_[c].data(), out_[c].data() + n, (have_ - n) * sizeof(float));
    }
    have_ -= n;
}

std::shared_ptr<AVAudioPCMBuffer> AVAudioRateConverter::convert(const AVAudioPCMBuffer& buffer, double outputRate) {
    const auto format = buffer.format();
    const std::uint32_t channels = format->channelCount();
    const double ratio = outputRate / format->sampleRate();
    // A source rate of zero makes the ratio infinite or NaN, and both are refused here.
    if (!buffer.floatChannelData() || channels == 0 || !(ratio > 0) || !std::isfinite(ratio)) refuse();
    const auto length = static_cast<std::size_t>(std::llround(buffer.frameLength() * ratio));
    if (length > 0xFFFFFFF0u) refuse();
    // An empty input still gets a buffer with room for one frame; its frame length is set to 0
    // below and libsoxr isn't called.
    auto out = AVAudioPCMBuffer::create(AVAudioFormat::standard(outputRate, channels),
                                        static_cast<AVAudioFrameCount>(std::max<std::size_t>(length, 1)));
    if (!out || !out->floatChannelData()) refuse();
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::vector<const float*> in(channels);
    std::vector<float*> to(channels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        in[c] = buffer.floatChannelData()[c];
        to[c] = out->floatChannelData()[c];
    }
    std::size_t made = 0;
    if (length > 0 && soxr_oneshot(format->sampleRate(), outputRate, channels, in.data(), buffer.frameLength(), nullptr,
                                   to.data(), length, &made, &io, &quality, nullptr))
        refuse();
    // libsoxr may deliver fewer frames than the rounded length, so the remainder is silenced to
    // keep the promised length.
    for (std::uint32_t c = 0; c < channels; ++c)
        std::fill(out->floatChannelData()[c] + made, out->floatChannelData()[c] + length, 0.0f);
    out->setFrameLength(static_cast<AVAudioFrameCount>(length));
    return out;
}
