#pragma once
// Operations on PCM buffers. All but `copy` return a new buffer and leave their input untouched;
// `copy` appends to the buffer it is given. A buffer that cannot be made is a null result.
// Fades run one gain step per frame, the same gain on every channel of a frame, along the curve
// of each ramp type (x runs 0..1 over the fade):
//   linear       in x                   out 1 - x
//   exponential  in 0.1^(2(1 - x))      out sin((1 - x) pi/2)
//   logarithmic  in sin(x pi/2)         out 0.1^(2x)
//   sCurve       in (1 - cos(pi x))/2   out (1 - cos(pi (1 - x)))/2
// The first frame of a fade-in already carries one step; the last frame of a fade-out is the
// curve's end (0 for linear).
#include <cstdint>
#include <memory>
#include <optional>

#include "brindle/internals/BRSettings.hpp"
#include "platform/avfoundation/AVAudioPCMBuffer.hpp"

struct BRBufferHelpers {
    struct Peak {
        double time = 0;              // seconds from the buffer's start
        std::int64_t framePosition = 0;
        float amplitude = 1.0f;       // absolute sample value
        // Where every peak search starts.
        static inline float min = -10000;
    };

    // The first float sample of channel c (step `buffer.stride()` to the next frame); null when
    // the buffer has no float data or no such channel.
    static float* floatChannel(const AVAudioPCMBuffer& buffer, std::uint32_t channel);

    // Appends frames of `source` from `readOffset` on (`frames` 0: all); returns the frames copied.
    static AVAudioFrameCount copy(AVAudioPCMBuffer& buffer, const AVAudioPCMBuffer& source,
                                  AVAudioFrameCount readOffset = 0, AVAudioFrameCount frames = 0);
    static std::shared_ptr<AVAudioPCMBuffer> copyFrom(const AVAudioPCMBuffer& buffer, AVAudioFrameCount startSample);
    static std::shared_ptr<AVAudioPCMBuffer> copyTo(const AVAudioPCMBuffer& buffer, AVAudioFrameCount count);
    static std::shared_ptr<AVAudioPCMBuffer> reverse(const AVAudioPCMBuffer& buffer);
    // Scaled so the peak becomes 1; the input when it has no float data or no peak, an unscaled
    // copy when it is silent.
    static std::shared_ptr<AVAudioPCMBuffer> normalize(const std::shared_ptr<AVAudioPCMBuffer>& buffer);
    static std::shared_ptr<AVAudioPCMBuffer> fade(const std::shared_ptr<AVAudioPCMBuffer>& buffer, double inTime,
                                                  double outTime,
                                                  BRSettings::RampType inRampType = BRSettings::RampType::exponential,
                                                  BRSettings::RampType outRampType = BRSettings::RampType::exponential);
    // The 512-frame block holding the loudest sample; nothing when empty or without float data.
    static std::optional<Peak> peak(const AVAudioPCMBuffer& buffer);
    static double peakTime(const AVAudioPCMBuffer& buffer);

    // The gain of a fade at position x (0..1) of its ramp.
    static double fadeInGain(BRSettings::RampType type, double x);
    static double fadeOutGain(BRSettings::RampType type, double x);
};
