#include "platform/audiotoolbox/AUPeakLimiter.hpp"

#include <cmath>

AUPeakLimiter::AUPeakLimiter(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "attackTime", "Attack Time", 0.001f, 0.03f, 0.012f, AudioUnitParameterUnit::Seconds},
                       {1, "decayTime", "Decay Time", 0.001f, 0.06f, 0.024f, AudioUnitParameterUnit::Seconds},
                       {2, "preGain", "Pre Gain", -40.0f, 40.0f, 0.0f, AudioUnitParameterUnit::Decibels}}) {}

double AUPeakLimiter::latency() const { return value(0); }

void AUPeakLimiter::prepare(double sampleRate, UInt32 channels, AUAudioFrameCount) {
    const auto capacity = static_cast<std::size_t>(std::ceil(0.03 * sampleRate)) + 2;
    delays_.assign(channels, {});
    for (auto& d : delays_) d.prepare(capacity + 1);
    needs_.assign(capacity, 1.0);
    needIndex_.assign(capacity, 0);
    box_.assign(capacity, 1.0);
    lookAhead_ = 0;
}

void AUPeakLimiter::restart(std::size_t lookAhead) {
    lookAhead_ = std::clamp<std::size_t>(lookAhead, 1, box_.size() - 1);
    for (auto& d : delays_) d.clear();
    std::fill(box_.begin(), box_.end(), 1.0);
    boxSum_ = static_cast<double>(lookAhead_);
    boxPos_ = 0;
    head_ = count_ = 0;
    envelope_ = 1;
}

void AUPeakLimiter::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    const double rate = sampleRate();
    const auto lookAhead = static_cast<std::size_t>(std::lround(value(0) * rate));
    if (std::clamp<std::size_t>(lookAhead, 1, box_.size() - 1) != lookAhead_) restart(lookAhead);
    const double preGain = aubuiltin::dbToGain(value(2));
    const double recovery = std::exp(-1.0 / (std::max(0.001f, value(1)) * rate));
    const std::size_t L = lookAhead_, capacity = needs_.size();
    for (AUAudioFrameCount i = 0; i < frames; ++i, ++frame_) {
        double peak = 0;
        for (UInt32 c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(in[c][i] * preGain));
        const double need = peak > kCeiling ? kCeiling / peak : 1.0;
        // The smallest need of the last L frames (a monotonic queue in a ring).
        while (count_ > 0 && needs_[(head_ + count_ - 1) % capacity] >= need) --count_;
        needs_[(head_ + count_) % capacity] = need;
        needIndex_[(head_ + count_) % capacity] = frame_;
        ++count_;
        while (needIndex_[head_] + L <= frame_) head_ = (head_ + 1) % capacity, --count_;
        const double lowest = needs_[head_];
        envelope_ = lowest < envelope_ ? lowest : lowest + (envelope_ - lowest) * recovery;
        boxSum_ += envelope_ - box_[boxPos_];
        box_[boxPos_] = envelope_;
        boxPos_ = boxPos_ + 1 == L ? 0 : boxPos_ + 1;
        const double gain = boxSum_ / static_cast<double>(L);
        for (UInt32 c = 0; c < channels; ++c) {
            delays_[c].push(static_cast<float>(in[c][i] * preGain));
            out[c][i] = static_cast<float>(delays_[c].read(static_cast<double>(L)) * gain);
        }
    }
}
