/*
 * Checks the phaser by what it does to a tone's loudness and to noise, without looking at its
 * coefficients. The helper feeds one signal to both channels sample by sample and reduces the left
 * output to an RMS envelope. A periodicity measure on that envelope then shows whether the sweep
 * follows the LFO, while other checks bound level ripple and feedback peaks.
 */
#include "platform/soundpipe/sp_phaser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
constexpr int kRate = 22050;

// Left output for the same input on both channels, and its envelope in 10 ms frames.
struct Run {
    spm::Signal out;
    std::vector<double> env;
};

Run render(const std::function<void(sp_phaser*)>& set, const spm::Signal& in) {
    spm::Context sp(kRate);
    sp_phaser* p = nullptr;
    sp_phaser_create(&p);
    sp_phaser_init(sp, p);
    set(p);
    Run r{spm::Signal(in.size()), {}};
    for (std::size_t i = 0; i < in.size(); ++i) {
        float l = in[i], rr = in[i], outR = 0;
        sp_phaser_compute(sp, p, &l, &rr, &r.out[i], &outR);
    }
    sp_phaser_destroy(&p);
    // At 22050 Hz a frame is 220 samples; a last partial frame is left out of the envelope.
    const std::size_t frame = kRate / 100;
    for (std::size_t i = 0; i + frame <= in.size(); i += frame) r.env.push_back(spm::rms(r.out, i, i + frame));
    return r;
}

// Mean difference between the envelope and itself `lag` frames later, relative to its range.
double mismatch(const std::vector<double>& env, std::size_t lag, std::size_t from) {
    double lo = 1e9, hi = 0, diff = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i + lag < env.size(); ++i, ++n) {
        diff += std::fabs(env[i] - env[i + lag]);
        lo = std::fmin(lo, env[i]);
        hi = std::fmax(hi, env[i]);
    }
    // Dividing by the range makes the result independent of loudness: near 0 means the envelope
    // repeats at this lag. The envelope must be longer than `from + lag` and must vary.
    return diff / double(n) / (hi - lo);
}
}  // namespace

TEST(sp_phaser, NotchesSweepPastAToneOncePerLfoCycle) {
    auto tone = spm::sine(400, kRate, kRate * 6, 0.5);
    for (float bpm : {60.0f, 150.0f}) {
        SCOPED_TRACE(bpm);
        auto r = render([&](sp_phaser* p) {
            // Vibrato mode is on by default and passes no dry signal; notches need the equal dry
            // and phased halves that depth 1 then gives.
            p->VibratoMode = 0;
            p->depth = 1;
            p->lfobpm = bpm;
        }, tone);
        // 60 cycles a minute gives 100 frames, 150 gives 40.
        const auto period = std::size_t(std::lround(100 * 60.0 / bpm));  // in 10 ms frames
        double lo = 1e9, hi = 0;
        for (std::size_t i = 20; i < r.env.size(); ++i) lo = std::fmin(lo, r.env[i]), hi = std::fmax(hi, r.env[i]);
        EXPECT_GT(spm::db(hi / lo), 20.0);  // a notch passes through the tone
        EXPECT_LT(mismatch(r.env, period, 20), 0.03);
        // Mismatches at half and quarter lag rule out a sweep that repeats faster than the LFO.
        EXPECT_GT(mismatch(r.env, period / 2, 20), 0.15);
        EXPECT_GT(mismatch(r.env, period / 4, 20), 0.15);
    }
}

TEST(sp_phaser, VibratoModeKeepsTheLevelAndFullFeedbackStaysStable) {
    auto tone = spm::sine(400, kRate, kRate * 2, 0.5);
    auto vib = render([](sp_phaser*) {}, tone);  // init leaves vibrato mode on
    double lo = 1e9, hi = 0;
    for (std::size_t i = 10; i < vib.env.size(); ++i) lo = std::fmin(lo, vib.env[i]), hi = std::fmax(hi, vib.env[i]);
    // All-pass stages alone shift phase but not magnitude, so the envelope stays nearly flat.
    EXPECT_LT(spm::db(hi / lo), 0.5);

    spm::Signal noise(kRate * 3);
    sp_data* sp = nullptr;
    sp_create(&sp);
    for (auto& v : noise) v = float(sp_rand(sp) >> 8) / 8388608.0f - 1.0f;
    sp_destroy(&sp);
    for (float width : {10.0f, 5000.0f}) {
        auto r = render([&](sp_phaser* p) {
            p->feedback_gain = 1;
            p->Notch_width = width;
            // At this rate notches are held to 0.45 * 22050 = 9922.5 Hz, so the three later
            // stages, at 20000 Hz or more, all sit on that ceiling.
            p->MinNotch1Freq = 5000;
            p->MaxNotch1Freq = 10000;
            p->NotchFreq = 4;
            p->lfobpm = 360;
            p->VibratoMode = 0;
        }, noise);
        EXPECT_TRUE(spm::finite(r.out));
        EXPECT_LT(spm::peak(r.out), 30.0);
    }
}
