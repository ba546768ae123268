#include "platform/soundpipe/sp_blsquare.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include <fftw3.h>

#include "platform/soundpipe/testing/sp_generate.hpp"

namespace {
spm::Signal pulse(sp_data* sp, float freq, float width, std::size_t n, float amp = 1) {
    sp_blsquare* p = nullptr;
    sp_blsquare_create(&p);
    sp_blsquare_init(sp, p);
    p->freq = freq;
    p->width = width;
    p->amp = amp;
    auto s = spm::render(sp, p, sp_blsquare_compute, n);
    sp_blsquare_destroy(&p);
    return s;
}
}  // namespace

TEST(sp_blsquare, PartialsFollowTheWidth) {
    spm::Context sp;
    const struct {
        float width;
        double second, third;  // amplitudes relative to the first partial
    } cases[] = {
        {0.5f, 0, 1.0 / 3},
        {0.25f, std::sin(M_PI * 0.5) / 2 / std::sin(M_PI * 0.25), std::sin(M_PI * 0.75) / 3 / std::sin(M_PI * 0.25)},
    };
    for (const auto& c : cases) {
        const auto s = pulse(sp, 100, c.width, 44100);
        const double first = spm::amplitudeAt(s, 100, 44100);
        EXPECT_NEAR(first, 4 / M_PI * std::sin(M_PI * c.width), 0.01) << c.width;
        EXPECT_NEAR(spm::amplitudeAt(s, 200, 44100) / first, c.second, 0.005) << c.width;
        EXPECT_NEAR(spm::amplitudeAt(s, 300, 44100) / first, c.third, 0.005) << c.width;
        EXPECT_NEAR(std::accumulate(s.begin(), s.end(), 0.0) / s.size(), 0.0, 1e-3) << "no DC";
    }
    EXPECT_EQ(spm::peak(pulse(sp, 100, 0, 1000)), 0.0);
    EXPECT_EQ(spm::peak(pulse(sp, 30000, 0.5f, 1000)), 0.0);
}

TEST(sp_blsquare, NothingLiesAboveHalfTheRate) {
    spm::Context sp;
    // A whole number of cycles in n samples: every partial falls on a bin that is a multiple of
    // the cycle count, and a partial folded back from above half the rate falls between them.
    const std::size_t n = 25100;
    for (std::size_t cycles : {700u, 610u, 97u}) {
        const double freq = 44100.0 * double(cycles) / double(n);
        const auto s = pulse(sp, static_cast<float>(freq), 0.3f, n);
        std::vector<float> in(s.begin(), s.end());
        std::vector<fftwf_complex> out(n / 2 + 1);
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(int(n), in.data(), out.data(), FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
        double inside = 0, outside = 0;
        for (std::size_t k = 1; k <= n / 2; ++k)
            (k % cycles == 0 ? inside : outside) += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
        EXPECT_LT(10 * std::log10(outside / inside), -50.0) << freq;
    }
}
