#pragma once
// Streaming sample-rate conversion of deinterleaved float channels on libsoxr (high quality),
// pulled by its consumer: `render` asks its source for fixed chunks of input as it needs them.
// Decided here:
// - Output frame j is the input at time j / ratio from the first input frame on: the filter's
//   look-ahead is taken from the source in advance, so a signal keeps its onset and its length
//   to a frame.
// - libsoxr sizes its queues in its first calls. A new converter runs those calls on silence
//   where it is made and drops what they give, so rendering neither allocates nor waits; the
//   silence leaves no trace in the output.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

struct soxr;

class AVAudioRateConverter {
public:
    // Throws NSError (kAudio_ParamError) for rates or channel counts libsoxr refuses.
    AVAudioRateConverter(double inputRate, double outputRate, std::uint32_t channels, std::uint32_t chunkFrames,
                         std::uint32_t maximumOutputFrames);
    ~AVAudioRateConverter();
    AVAudioRateConverter(const AVAudioRateConverter&) = delete;
    AVAudioRateConverter& operator=(const AVAudioRateConverter&) = delete;

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }
    std::uint32_t channels() const { return channels_; }
    std::uint32_t chunkFrames() const { return chunk_; }
    std::uint32_t maximumOutputFrames() const { return maxOut_; }
    // Input frames taken from the source so far.
    std::int64_t inputFramesTaken() const { return taken_; }

    // Fills `frames` (at most the maximum) frames of every channel of `out`. `pull(in, n)` fills
    // n frames of each of the `channels()` buffers `in` and is called with n = `chunkFrames()`.
    template <class Pull>
    void render(float* const* out, std::uint32_t frames, Pull&& pull) {
        while (have_ < frames) {
            pull(inPointers_.data(), chunk_);
            taken_ += chunk_;
            feed(chunk_);
        }
        take(out, frames);
    }

    // The whole buffer at another rate (control threads: allocates); its length is the input's
    // scaled by the ratio, rounded.
    static std::shared_ptr<AVAudioPCMBuffer> convert(const AVAudioPCMBuffer& buffer, double outputRate);

private:
    void feed(std::uint32_t frames);
    void take(float* const* out, std::uint32_t frames);

    soxr* soxr_ = nullptr;
    double inputRate_, outputRate_;
    std::uint32_t channels_, chunk_, maxOut_;
    std::vector<std::vector<float>> in_, out_;
    std::vector<float*> inPointers_;
    std::vector<const float*> feedPointers_;
    std::vector<float*> outPointers_;
    std::size_t have_ = 0;       // converted frames waiting in out_
    std::int64_t skip_ = 0;      // output of the priming silence still to drop
    std::int64_t taken_ = 0;
};
