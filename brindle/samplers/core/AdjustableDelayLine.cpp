/*
 * Sets up the delay's buffer and turns a time in milliseconds into a read position behind the
 * write index. The per-sample work is done by Run in the header, which starts from the state kept
 * here.
 */
#include "brindle/samplers/core/AdjustableDelayLine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace BrindleCore {

void AdjustableDelayLine::init(double sampleRate, double maxDelayMs) {
    sampleRate_ = sampleRate;
    maxDelayMs_ = maxDelayMs;
    double samples = sampleRate * maxDelayMs / 1000.0;
    // 10 ms at 44100 Hz gives 441 samples; a product below 1, NaN or from 1e9 up gives one.
    capacity_ = (samples >= 1.0 && samples < 1e9) ? static_cast<int>(samples) : 1;
    buffer_.assign(static_cast<std::size_t>(capacity_), 0.0f);
    writeIndex_ = 0;
    readPosition_ = static_cast<float>(capacity_ - 1);
    delay_ = 1.0f;
    // NaN equals nothing, so the first setDelayMs always computes the length.
    delayMs_ = std::numeric_limits<double>::quiet_NaN();
    feedback = 0.0f;
    lastOutput_ = 0.0f;
    zeros_ = capacity_;
}

void AdjustableDelayLine::clear() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    zeros_ = capacity_;
}

void AdjustableDelayLine::deinit() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    // A zero capacity makes push pass its input through.
    capacity_ = 0;
}

void AdjustableDelayLine::setDelayMs(double ms) {
    if (buffer_.empty()) return;
    // A steady time is set again at every step of a render: its length in samples is kept.
    if (!(ms == delayMs_)) {
        delayMs_ = ms;
        ms = std::clamp(std::isnan(ms) ? 0.0 : ms, 0.0, std::max(maxDelayMs_, 0.0));
        float d = static_cast<float>(sampleRate_ * ms / 1000.0);
        delay_ = std::clamp(std::isnan(d) ? 0.0f : d, 0.0f, static_cast<float>(capacity_));
    }
    // With capacity 441, write index 10 and delay 100.5, -90.5 wraps to 350.5.
    float pos = static_cast<float>(writeIndex_) - delay_;
    while (pos < 0.0f) pos += static_cast<float>(capacity_);
    while (pos >= static_cast<float>(capacity_)) pos -= static_cast<float>(capacity_);
    readPosition_ = pos;
}

}  // namespace BrindleCore
