#include "platform/audiotoolbox/AUPeakLimiter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audiotoolbox/FourLanes.hpp"
#include "platform/audiotoolbox/PositiveZeros.hpp"

AUPeakLimiter::AUPeakLimiter(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "attackTime", "Attack Time", 0.001f, 0.03f, 0.012f, AudioUnitParameterUnit::Seconds},
                       {1, "decayTime", "Decay Time", 0.001f, 0.06f, 0.024f, AudioUnitParameterUnit::Seconds},
                       {2, "preGain", "Pre Gain", -40.0f, 40.0f, 0.0f, AudioUnitParameterUnit::Decibels}}) {}

double AUPeakLimiter::latency() const { return value(0); }

using namespace four_lanes;

namespace {
bool positiveZeros(const float* const* in, UInt32 channels, std::size_t frames) {
    for (UInt32 c = 0; c < channels; ++c)
        if (!positive_zeros::all(in[c], frames)) return false;
    return true;
}
}  // namespace

void AUPeakLimiter::prepare(double sampleRate, UInt32 channels, AUAudioFrameCount) {
    const auto capacity = static_cast<std::size_t>(std::ceil(0.03 * sampleRate)) + 2;
    // A chunk's writes all land before its reads, so they must not reach what it still reads.
    delays_.assign(channels, {});
    for (auto& d : delays_) d.prepare(capacity + 1 + kChunk);
    write_ = 0;
    zerosWritten_ = delays_.empty() ? 0 : delays_[0].buffer.size();
    blocks_.assign(capacity + 1, kCeiling);
    box_.assign(capacity, 1.0);
    lookAhead_ = 0;
}

void AUPeakLimiter::restart(std::size_t lookAhead) {
    lookAhead_ = std::clamp<std::size_t>(lookAhead, 1, box_.size() - 1);
    for (auto& d : delays_) d.clear();
    zerosWritten_ = delays_.empty() ? 0 : delays_[0].buffer.size();
    std::fill(box_.begin(), box_.end(), 1.0);
    boxSum_ = static_cast<double>(lookAhead_);
    boxPos_ = 0;
    std::fill(blocks_.begin(), blocks_.end(), kCeiling);
    phase_ = 0;
    prefix_ = loudest_ = kCeiling;
    envelope_ = 1;
    unityRun_ = lookAhead_;
}

void AUPeakLimiter::delay(const float* const* in, float* const* out, UInt32 channels, std::size_t frames,
                          const double* gain) {
    if (delays_.empty()) return;
    const std::size_t n = delays_[0].buffer.size(), L = lookAhead_;
    const double preGain = preGain_;
    positive_zeros::Tally written;
    for (UInt32 c = 0; c < channels; ++c) {
        float* buffer = delays_[c].buffer.data();
        // The frame written at w reads the samples written L - 1 and L frames before it
        // (interpolated at a fraction of 0, as the delay line reads).
        std::size_t w = write_, r = w + 1 >= L ? w + 1 - L : w + 1 + n - L;
        for (std::size_t done = 0; done < frames;) {
            const std::size_t r1 = r == 0 ? n - 1 : r - 1;
            const std::size_t run = std::min({frames - done, n - w, n - r, n - r1});
            const float* src = in[c] + done;
            float* dst = out[c] + done;
            float* to = buffer + w;
            std::size_t k = 0;
            for (; k + 4 <= run; k += 4) {
                Floats x;
                load(x, src + k);
                const Floats y = __builtin_convertvector(__builtin_convertvector(x, Doubles) * preGain, Floats);
                store(to + k, y);
                written.add(y);
            }
            for (; k < run; ++k) {
                to[k] = static_cast<float>(src[k] * preGain);
                written.add(to[k]);
            }
            const float *from = buffer + r, *before = buffer + r1;
            const double* g = gain + done;
            for (k = 0; k + 4 <= run; k += 4) {
                Floats a, b;
                Doubles gk;
                load(a, from + k), load(b, before + k), load(gk, g + k);
                const Doubles held = __builtin_convertvector(a, Doubles) + __builtin_convertvector(b - a, Doubles) * 0.0;
                const Doubles scaled = __builtin_convertvector(__builtin_convertvector(held, Floats), Doubles) * gk;
                store(dst + k, __builtin_convertvector(scaled, Floats));
            }
            for (; k < run; ++k) {
                const float a = from[k], b = before[k];
                dst[k] = static_cast<float>(static_cast<float>(a + (b - a) * 0.0) * g[k]);
            }
            done += run;
            w = w + run == n ? 0 : w + run;
            r = r + run == n ? 0 : r + run;
        }
    }
    write_ = write_ + frames;
    while (write_ >= n) write_ -= n;
    zerosWritten_ = written.zeros() ? std::min(zerosWritten_ + frames, n) : 0;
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
    const double preGain = preGain_, recovery = recovery_, ceiling = kCeiling;
    const std::size_t L = lookAhead_;
    double gain[kChunk];

    // Idle: every gain in the look-ahead is exactly 1 and nothing in this cycle needs less, so the
    // output is the delayed input times the (constant) box gain, as the full loop would give.
    const bool idle = skipAtRest && envelope_ == 1.0 && unityRun_ >= L && loudest_ == ceiling;
    // At rest with lines of positive zeros, positive zeros in give positive zeros out (and in the
    // lines): only the positions move on.
    if (idle && !delays_.empty() && zerosWritten_ >= delays_[0].buffer.size() && preGain >= 0.0 &&
        positiveZeros(in, channels, frames)) {
        for (UInt32 c = 0; c < channels; ++c) std::fill(out[c], out[c] + frames, 0.0f);
        const std::size_t n = delays_[0].buffer.size();
        write_ = (write_ + frames) % n;
        boxPos_ = (boxPos_ + frames) % L;
        return;
    }
    if (idle) {
        float blockPeak = 0;
        for (UInt32 c = 0; c < channels; ++c)
            for (AUAudioFrameCount i = 0; i < frames; ++i) blockPeak = std::max(blockPeak, std::fabs(in[c][i]));
        if (!(static_cast<double>(blockPeak) * std::fabs(preGain) > kCeiling)) {
            std::fill(gain, gain + std::min<std::size_t>(frames, kChunk), boxSum_ / static_cast<double>(L));
            const float* pieceIn[kMaxChannels];
            float* pieceOut[kMaxChannels];
            for (std::size_t done = 0; done < frames; done += kChunk) {
                for (UInt32 c = 0; c < channels; ++c) pieceIn[c] = in[c] + done, pieceOut[c] = out[c] + done;
                delay(pieceIn, pieceOut, channels, std::min<std::size_t>(frames - done, kChunk), gain);
            }
            // The window's peaks were all at the ceiling and these are too: so is every value the
            // blocks hold, in any phase.
            boxPos_ = (boxPos_ + frames) % L;
            return;
        }
    }

    double* blocks = blocks_.data();
    double peak[kChunk];
    const float* pieceIn[kMaxChannels];
    float* pieceOut[kMaxChannels];
    std::size_t phase = phase_, boxPos = boxPos_, unityRun = unityRun_;
    double envelope = envelope_, boxSum = boxSum_, prefix = prefix_, loudest = loudest_;
    double* box = box_.data();
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min<std::size_t>(frames - done, kChunk);
        for (UInt32 c = 0; c < channels; ++c) pieceIn[c] = in[c] + done, pieceOut[c] = out[c] + done;
        // Each frame's peak, held at the ceiling from below: its need is ceiling / peak (x / x is
        // exactly 1), and as that falls as the peak grows, the window's smallest need is the
        // ceiling over its largest peak. Taken as max(max(ceiling, |x0|), |x1|)..., in this order
        // (a NaN is passed over).
        const float* x0 = channels > 0 ? pieceIn[0] : nullptr;
        const float* x1 = channels > 1 ? pieceIn[1] : nullptr;
        if (x1)
            for (std::size_t k = 0; k < count; ++k)
                peak[k] = std::max(std::max(ceiling, std::fabs(x0[k] * preGain)), std::fabs(x1[k] * preGain));
        else if (x0)
            for (std::size_t k = 0; k < count; ++k) peak[k] = std::max(ceiling, std::fabs(x0[k] * preGain));
        else
            std::fill(peak, peak + count, ceiling);
        for (UInt32 c = 2; c < channels; ++c) {
            const float* x = pieceIn[c];
            for (std::size_t k = 0; k < count; ++k) peak[k] = std::max(peak[k], std::fabs(x[k] * preGain));
        }
        // The largest peak of the last L frames, without branches: the frames fall in blocks of
        // L; the window at a block's frame j is the block's peaks up to j (the running `prefix`)
        // and the previous block's from j + 1 (the largest of which `blocks` holds there, made
        // when that block ended; blocks[L] stays at the ceiling). The envelope follows the
        // smallest need in the same loop, whose recovery chain leaves room for the rest.
        for (std::size_t k = 0; k < count;) {
            const std::size_t run = std::min(count - k, L - phase);
            double* at = blocks + phase;
            for (std::size_t i = 0; i < run; ++i, ++k) {
                at[i] = peak[k];
                prefix = std::max(prefix, peak[k]);
                loudest = std::max(at[i + 1], prefix);
                const double lowest = ceiling / loudest;
                // Rounded, the recovery stops short of its target (where a step moves it by less
                // than half a unit in the last place); from within 1e-12 it lands there, so a
                // limiter that once reduced the gain comes back to rest. One test, on the last
                // envelope, for a need below it and for the landing: the recursion waits on no more.
                envelope = lowest - envelope < 1e-12 ? lowest : lowest + (envelope - lowest) * recovery;
                unityRun = envelope == 1.0 ? std::min(unityRun + 1, L) : 0;
                boxSum += envelope - box[boxPos];
                box[boxPos] = envelope;
                boxPos = boxPos + 1 == L ? 0 : boxPos + 1;
                gain[k] = boxSum;
            }
            phase += run;
            if (phase == L) {
                for (std::size_t i = L - 1; i-- > 0;) blocks[i] = std::max(blocks[i], blocks[i + 1]);
                phase = 0, prefix = ceiling;
            }
        }
        // The box average, four frames to a division.
        const Doubles length = {static_cast<double>(L), static_cast<double>(L), static_cast<double>(L), static_cast<double>(L)};
        std::size_t k = 0;
        for (; k + 4 <= count; k += 4) {
            Doubles v;
            load(v, gain + k);
            store(gain + k, v / length);
        }
        for (; k < count; ++k) gain[k] /= static_cast<double>(L);
        delay(pieceIn, pieceOut, channels, count, gain);
        done += count;
    }
    phase_ = phase, boxPos_ = boxPos, unityRun_ = unityRun;
    envelope_ = envelope, boxSum_ = boxSum, prefix_ = prefix, loudest_ = loudest;
}
