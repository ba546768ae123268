/*
 * Turns each input sample into a filtered echo and mixes it with the dry sample, one channel at a
 * time. Settings are read once per call, and the delay length is then moved sample by sample and
 * shared by the channels. prepare must run first, since process indexes lines_ and filters_ by
 * channel.
 */
#include "platform/audiotoolbox/AUDelay.hpp"

#include <algorithm>
#include <cmath>

using U = AudioUnitParameterUnit;

namespace {
// The low-pass passes a steady level whole, so a feedback of ±100 % would hold it for ever.
constexpr double kMaxLoopGain = 0.95;
}  // namespace

AUDelay::AUDelay(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "delayTime", "Delay Time", 0, 2, 1, U::Seconds},
                       {1, "feedback", "Feedback", -100, 100, 50, U::Percent},
                       {2, "lopassCutoff", "Low Pass Cutoff Frequency", 10, 22050, 15000, U::Hertz},
                       {3, "wetDryMix", "Dry Wet Mix", 0, 100, 100, U::Percent}}) {}

void AUDelay::prepare(double sampleRate, UInt32 channels, AUAudioFrameCount) {
    lines_.assign(channels, {});
    // Two seconds is the top of the delay-time range, with four samples to spare.
    for (auto& l : lines_) l.prepare(static_cast<std::size_t>(2.0 * sampleRate) + 4);
    filters_.assign(channels, {});
    // Negative means no length yet, so the first process call starts at the target instead of
    // gliding to it.
    delaySamples_ = -1;
}

void AUDelay::reset() {
    for (auto& l : lines_) l.clear();
    for (auto& f : filters_) f.reset();
}

void AUDelay::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    const double rate = sampleRate();
    const double target = std::max(1.0, value(0) * rate);
    if (delaySamples_ < 0) delaySamples_ = target;
    // Share of the remaining distance covered per sample: at 48000 Hz about 1/960, so 63 % is done
    // after 20 ms.
    const double glide = 1.0 - std::exp(-1.0 / (0.02 * rate));
    const double feedback = std::clamp(value(1) / 100.0, -kMaxLoopGain, kMaxLoopGain), mix = value(3) / 100.0;
    for (auto& f : filters_) f.design(rate, value(2));
    for (AUAudioFrameCount i = 0; i < frames; ++i) {
        delaySamples_ += (target - delaySamples_) * glide;
        for (UInt32 c = 0; c < channels; ++c) {
            const float wet = filters_[c].process(lines_[c].read(delaySamples_));
            lines_[c].push(static_cast<float>(in[c][i] + feedback * wet));
            out[c][i] = static_cast<float>(in[c][i] * (1.0 - mix) + wet * mix);
        }
    }
}
