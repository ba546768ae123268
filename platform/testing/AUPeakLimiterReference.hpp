/*
 * Keeps peaks under a ceiling by lowering the gain before a loud frame leaves a delay line. Each
 * frame's needed gain enters a sliding-window minimum, an envelope follows that minimum, dropping
 * at once and recovering slowly, and the mean of the last envelopes is the gain applied. prepare
 * must run before process, which restarts this state when the look-ahead changes. Quiet blocks
 * take a shortcut that leaves the state as the full loop would.
 */
#pragma once
// The peak limiter's earlier per-frame loop, kept as it was for the tests and the benchmark: the
// limiter must give exactly its samples, and the benchmark times against it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audiotoolbox/AUBuiltInDSP.hpp"

class AUPeakLimiterReference {
public:
    static constexpr double kCeiling = 0.999f;

    void prepare(double sampleRate, unsigned channels) {
        rate_ = sampleRate;
        const auto capacity = static_cast<std::size_t>(std::ceil(0.03 * sampleRate)) + 2;
        delays_.assign(channels, {});
        for (auto& d : delays_) d.prepare(capacity + 1);
        needs_.assign(capacity, 1.0);
        needIndex_.assign(capacity, 0);
        box_.assign(capacity, 1.0);
        lookAhead_ = 0;
    }

    // The parameters as the unit holds them: attack and decay in seconds, pre-gain in dB.
    void process(const float* const* in, float* const* out, unsigned channels, std::uint32_t frames, float attack,
                 float decay, float preGainDb) {
        const double rate = rate_;
        const auto lookAhead = static_cast<std::size_t>(std::lround(attack * rate));
        // The look-ahead stops one short of the capacity because the queue can briefly hold L + 1
        // entries, the newest and one about to expire; at 44100 Hz that is 1324 of 1325.
        if (std::clamp<std::size_t>(lookAhead, 1, box_.size() - 1) != lookAhead_) restart(lookAhead);
        if (preGainDb != preGainDb_) preGainDb_ = preGainDb, preGain_ = aubuiltin::dbToGain(preGainDb_);
        if (decay != decay_ || rate != recoveryRate_) {
            decay_ = decay, recoveryRate_ = rate;
            // The share of the gap left after one frame: a decay of 0.01 s at 44100 Hz gives
            // exp(-1/441), about 0.9977.
            recovery_ = std::exp(-1.0 / (std::max(0.001f, decay_) * rate));
        }
        const double preGain = preGain_, recovery = recovery_;
        const std::size_t L = lookAhead_, capacity = needs_.size();
        const std::size_t n = delays_.empty() ? 0 : delays_[0].buffer.size();
        const auto behind = [n, L](std::size_t write) { return write >= L ? write - L : write + n - L; };
        const std::size_t write = delays_.empty() ? 0 : delays_[0].write;

        // Idle means that all L averaged envelopes are 1 and no need below 1 is still in the
        // window.
        const bool idle = envelope_ == 1.0 && unityRun_ >= L && (count_ == 0 || needs_[head_] == 1.0);
        if (idle) {
            float blockPeak = 0;
            for (unsigned c = 0; c < channels; ++c)
                for (std::uint32_t i = 0; i < frames; ++i) blockPeak = std::max(blockPeak, std::fabs(in[c][i]));
            if (!(static_cast<double>(blockPeak) * std::fabs(preGain) > kCeiling)) {
                // Divided rather than taken as 1, since the running sum can carry rounding error
                // that the full loop would apply too.
                const double gain = boxSum_ / static_cast<double>(L);
                for (unsigned c = 0; c < channels; ++c) {
                    float* buffer = delays_[c].buffer.data();
                    std::size_t w = write;
                    for (std::uint32_t i = 0; i < frames; ++i) {
                        buffer[w] = static_cast<float>(in[c][i] * preGain);
                        w = w + 1 == n ? 0 : w + 1;
                        const std::size_t r = behind(w);
                        const float a = buffer[r], b = buffer[r == 0 ? n - 1 : r - 1];
                        // The zero-weighted neighbour still matters to the exact result: it can
                        // turn -0 into +0, and an infinite one gives NaN.
                        out[c][i] = static_cast<float>(static_cast<float>(a + (b - a) * 0.0) * gain);
                    }
                    delays_[c].write = w;
                }
                if (frames > 0) {
                    // In the full loop each need of 1 replaces the equal one before it, so a
                    // single entry stands for the whole block.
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
        for (std::uint32_t i = 0; i < frames; ++i, ++frame_) {
            double peak = 0;
            for (unsigned c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(in[c][i] * preGain));
            const double need = peak > kCeiling ? kCeiling / peak : 1.0;
            const auto at = [&](std::size_t k) { const std::size_t j = head_ + k; return j >= capacity ? j - capacity : j; };
            while (count_ > 0 && needs_[at(count_ - 1)] >= need) --count_;
            // Older needs at or above this one are gone, since it outlasts them; needs therefore
            // rise from the head, which holds the minimum.
            needs_[at(count_)] = need;
            needIndex_[at(count_)] = frame_;
            ++count_;
            while (needIndex_[head_] + L <= frame_) head_ = head_ + 1 == capacity ? 0 : head_ + 1, --count_;
            const double lowest = needs_[head_];
            // The 1e-12 snap lets a recovering envelope reach exactly 1, which the idle test
            // needs.
            envelope_ = lowest - envelope_ < 1e-12 ? lowest : lowest + (envelope_ - lowest) * recovery;
            unityRun_ = envelope_ == 1.0 ? std::min(unityRun_ + 1, L) : 0;
            boxSum_ += envelope_ - box_[boxPos_];
            box_[boxPos_] = envelope_;
            boxPos_ = boxPos_ + 1 == L ? 0 : boxPos_ + 1;
            const double gain = boxSum_ / static_cast<double>(L);
            const std::size_t next = w + 1 == n ? 0 : w + 1;
            // Reading L - 1 frames behind the newest sample means each envelope in the mean had
            // this frame in its window, so the gain is at most what the frame needs, rounding
            // aside.
            const std::size_t r = behind(next), r1 = r == 0 ? n - 1 : r - 1;
            for (unsigned c = 0; c < channels; ++c) {
                float* buffer = delays_[c].buffer.data();
                buffer[w] = static_cast<float>(in[c][i] * preGain);
                const float a = buffer[r], b = buffer[r1];
                out[c][i] = static_cast<float>(static_cast<float>(a + (b - a) * 0.0) * gain);
            }
            w = next;
        }
        for (auto& d : delays_) d.write = w;
    }

private:
    void restart(std::size_t lookAhead) {
        lookAhead_ = std::clamp<std::size_t>(lookAhead, 1, box_.size() - 1);
        for (auto& d : delays_) d.clear();
        std::fill(box_.begin(), box_.end(), 1.0);
        // The sum and the run length must agree with the box of ones, so that a quiet first block
        // can take the shortcut.
        boxSum_ = static_cast<double>(lookAhead_);
        boxPos_ = 0;
        head_ = count_ = 0;
        envelope_ = 1;
        unityRun_ = lookAhead_;
    }

    std::vector<aubuiltin::DelayLine> delays_;
    std::vector<double> needs_;
    std::vector<std::uint64_t> needIndex_;
    std::vector<double> box_;
    std::size_t head_ = 0, count_ = 0, boxPos_ = 0, lookAhead_ = 0;
    double boxSum_ = 0, envelope_ = 1, rate_ = 44100;
    std::uint64_t frame_ = 0;
    std::size_t unityRun_ = 0;
    float preGainDb_ = 0, decay_ = -1;
    double preGain_ = 1, recovery_ = 0, recoveryRate_ = 0;
};
