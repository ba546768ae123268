#include "brindle/samplers/core/StereoDelay.hpp"

#include <algorithm>

#include "platform/audiotoolbox/PositiveZeros.hpp"

namespace BrindleCore {

void StereoDelay::init(double sampleRate, double maxDelayMs) {
    left_.init(sampleRate, maxDelayMs);
    right_.init(sampleRate, maxDelayMs);
    applyFeedback();
}

void StereoDelay::deinit() {
    left_.deinit();
    right_.deinit();
}

void StereoDelay::clear() {
    left_.clear();
    right_.clear();
}

void StereoDelay::setDelayMs(double ms) {
    left_.setDelayMs(ms);
    right_.setDelayMs(ms);
}

void StereoDelay::setFeedback(float fraction) {
    feedback_ = heldDelayLoopGain(fraction);
    applyFeedback();
}

void StereoDelay::setPingPongMode(bool on) {
    pingPong_ = on;
    applyFeedback();
}

// In ping-pong mode the feedback is applied once per pass through both lines, in render.
void StereoDelay::applyFeedback() { left_.feedback = right_.feedback = pingPong_ ? 0.0f : feedback_; }

namespace {
// out = m·dry + (1 − m)·wet for both channels, each frame's dry read before its outputs are
// written: an output may be either input.
void mix(int n, float m, const float* dryL, const float* dryR, const float* wetL, const float* wetR,
         float* outL, float* outR) {
    using namespace four_lanes;
    const float u = 1.0f - m;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        Floats l, r, wl, wr;
        load(l, dryL + k);
        load(r, dryR + k);
        load(wl, wetL + k);
        load(wr, wetR + k);
        store(outL + k, m * l + u * wl);
        store(outR + k, m * r + u * wr);
    }
    for (; k < n; ++k) {
        const float l = dryL[k], r = dryR[k];
        outL[k] = m * l + u * wetL[k];
        outR[k] = m * r + u * wetR[k];
    }
}
}  // namespace

void StereoDelay::render(int sampleCount, const float** in, float** out) {
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1]) return;
    const float m = dryWetMix_;
    AdjustableDelayLine::Run a = left_.start(), b = right_.start();
    // Silent lines and positive zeros in: positive zeros out at a finite mix and feedback, and the
    // lines stay as they are.
    if (a.silent() && b.silent() && m - m == 0.0f && feedback_ - feedback_ == 0.0f &&
        positive_zeros::all(in[0], sampleCount) && positive_zeros::all(in[1], sampleCount)) {
        a.rest(sampleCount);
        b.rest(sampleCount);
        std::fill(out[0], out[0] + sampleCount, 0.0f);
        std::fill(out[1], out[1] + sampleCount, 0.0f);
        left_.finish(a);
        right_.finish(b);
        return;
    }
    constexpr int kSpan = 8;
    float x[kSpan], l[kSpan], r[kSpan];
    for (int k = 0; k < sampleCount;) {
        // Spans whose reads all precede their writes read first and write after, in loops that
        // vectorise; the rest go frame by frame. Both give the same samples.
        const int n = std::min(kSpan, sampleCount - k);
        int ia, ib;
        float ta, tb;
        if (n > 1 && a.readsAhead(n, ia, ta) && b.readsAhead(n, ib, tb)) {
            const float *L = in[0] + k, *R = in[1] + k;
            a.read(n, ia, ta, l);
            b.read(n, ib, tb, r);
            if (pingPong_) {
                x[0] = (L[0] + R[0]) * 0.5f + feedback_ * b.lastOutput;
                for (int f = 1; f < n; ++f) x[f] = (L[f] + R[f]) * 0.5f + feedback_ * r[f - 1];
                a.write(n, x, l);
                b.write(n, l, r);
            } else {
                a.write(n, L, l);
                b.write(n, R, r);
            }
            mix(n, m, L, R, l, r, out[0] + k, out[1] + k);
            k += n;
            continue;
        }
        const float L = in[0][k], R = in[1][k];
        float lo, ro;
        if (pingPong_) {
            lo = a.push((L + R) * 0.5f + feedback_ * b.lastOutput);
            ro = b.push(lo);
        } else {
            lo = a.push(L);
            ro = b.push(R);
        }
        out[0][k] = m * L + (1.0f - m) * lo;
        out[1][k] = m * R + (1.0f - m) * ro;
        ++k;
    }
    left_.finish(a);
    right_.finish(b);
}

}  // namespace BrindleCore
