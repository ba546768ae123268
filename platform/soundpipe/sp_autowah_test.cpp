#include "platform/soundpipe/sp_autowah.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/soundpipe/testing/sp_measure.hpp"

namespace {
constexpr int kRate = 44100;

// Gain for a 2 kHz tone of the given amplitude, in steady state.
double gainAt2k(double amp, const std::function<void(sp_autowah*)>& set) {
    spm::Context sp(kRate);
    sp_autowah* a = nullptr;
    sp_autowah_create(&a);
    sp_autowah_init(sp, a);
    set(a);
    auto in = spm::sine(2000, kRate, kRate / 2, amp);
    spm::Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) sp_autowah_compute(sp, a, &in[i], &out[i]);
    sp_autowah_destroy(&a);
    return spm::rms(out, kRate / 4) / spm::rms(in, kRate / 4);
}
}  // namespace

TEST(sp_autowah, LoudPlayingOpensTheFilter) {
    auto none = [](sp_autowah*) {};
    double loud = gainAt2k(0.5, none), quiet = gainAt2k(0.002, none);
    EXPECT_GT(loud, 0.7);
    EXPECT_LT(quiet, 0.1);
    // With the pedal fully down the filter is open at any level; mix 0 is the dry signal.
    EXPECT_GT(gainAt2k(0.002, [](sp_autowah* a) { a->wah = 1; }), 0.7);
    EXPECT_NEAR(gainAt2k(0.002, [](sp_autowah* a) { a->mix = 0; }), 1.0, 1e-6);
    // A lower level setting makes the wah more sensitive.
    EXPECT_GT(gainAt2k(0.01, [](sp_autowah* a) { a->level = 0.005f; }), 0.7);
}
