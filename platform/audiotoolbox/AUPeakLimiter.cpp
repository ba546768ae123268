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
    unityRun_ = lookAhead_;
}

void AUPeakLimiter::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    const double rate = sampleRate();
    const auto lookAhead = static_cast<std::size_t>(std::lround(value(0) * rate));
    if (std::clamp<std::size_t>(lookAhead, 1, box_.size() - 1) != lookAhead_) restart(lookAhead);
    if (value(2) != preGainDb_) preGainDb_ = value(2), preGain_ = aubuiltin::dbToGain(preGainDb_);
    if (value(1) != decay_ || rate != recoveryRate_) {
        decay_ = value(1), recoveryRate_ = rate;
        recovery_ = std::exp(-1.0 / (std::max(0.001f, decay_) * rate));
    }
    const double preGain = preGain_, recovery = recovery_;
    const std::size_t L = lookAhead_, capacity = needs_.size();
    const std::size_t n = delays_.empty() ? 0 : delays_[0].buffer.size();
    // The delay line's read, L frames back from the write position, without a division per sample.
    const auto behind = [n, L](std::size_t write) { return write >= L ? write - L : write + n - L; };
    const std::size_t write = delays_.empty() ? 0 : delays_[0].write;

    // Idle: every gain in the look-ahead is exactly 1 and nothing in this cycle needs less, so the
    // output is the delayed input times the (constant) box gain, as the full loop would give.
    const bool idle = skipAtRest && envelope_ == 1.0 && unityRun_ >= L && (count_ == 0 || needs_[head_] == 1.0);
    if (idle) {
        float blockPeak = 0;
        for (UInt32 c = 0; c < channels; ++c)
            for (AUAudioFrameCount i = 0; i < frames; ++i) blockPeak = std::max(blockPeak, std::fabs(in[c][i]));
        if (!(static_cast<double>(blockPeak) * std::fabs(preGain) > kCeiling)) {
            const double gain = boxSum_ / static_cast<double>(L);
            for (UInt32 c = 0; c < channels; ++c) {
                float* buffer = delays_[c].buffer.data();
                std::size_t w = write;
                for (AUAudioFrameCount i = 0; i < frames; ++i) {
                    buffer[w] = static_cast<float>(in[c][i] * preGain);
                    w = w + 1 == n ? 0 : w + 1;
                    const std::size_t r = behind(w);
                    const float a = buffer[r], b = buffer[r == 0 ? n - 1 : r - 1];
                    out[c][i] = static_cast<float>(static_cast<float>(a + (b - a) * 0.0) * gain);
                }
                delays_[c].write = w;
            }
            if (frames > 0) {
                needs_[head_] = 1.0;
                needIndex_[head_] = frame_ + frames - 1;
                count_ = 1;
                frame_ += frames;
                boxPos_ = (boxPos_ + frames) % L;
            }
            return;
        }
    }

    std::size_t w = write;
    for (AUAudioFrameCount i = 0; i < frames; ++i, ++frame_) {
        double peak = 0;
        for (UInt32 c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(in[c][i] * preGain));
        const double need = peak > kCeiling ? kCeiling / peak : 1.0;
        // The smallest need of the last L frames (a monotonic queue in a ring).
        const auto at = [&](std::size_t k) { const std::size_t j = head_ + k; return j >= capacity ? j - capacity : j; };
        while (count_ > 0 && needs_[at(count_ - 1)] >= need) --count_;
        needs_[at(count_)] = need;
        needIndex_[at(count_)] = frame_;
        ++count_;
        while (needIndex_[head_] + L <= frame_) head_ = head_ + 1 == capacity ? 0 : head_ + 1, --count_;
        const double lowest = needs_[head_];
        envelope_ = lowest < envelope_ ? lowest : lowest + (envelope_ - lowest) * recovery;
        unityRun_ = envelope_ == 1.0 ? std::min(unityRun_ + 1, L) : 0;
        boxSum_ += envelope_ - box_[boxPos_];
        box_[boxPos_] = envelope_;
        boxPos_ = boxPos_ + 1 == L ? 0 : boxPos_ + 1;
        const double gain = boxSum_ / static_cast<double>(L);
        const std::size_t next = w + 1 == n ? 0 : w + 1;
        const std::size_t r = behind(next), r1 = r == 0 ? n - 1 : r - 1;
        for (UInt32 c = 0; c < channels; ++c) {
            float* buffer = delays_[c].buffer.data();
            buffer[w] = static_cast<float>(in[c][i] * preGain);
            const float a = buffer[r], b = buffer[r1];
            out[c][i] = static_cast<float>(static_cast<float>(a + (b - a) * 0.0) * gain);
        }
        w = next;
    }
    for (auto& d : delays_) d.write = w;
}
