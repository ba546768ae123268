/*
 * Builds ever shorter copies of one waveform cycle by clearing harmonics in the frequency domain.
 * The constructor lays the levels out in one buffer and initStack fills them. levelFor then turns
 * a pitch into the level to read, or -1.
 */
#include "brindle/samplers/core/WaveStack.hpp"

#include "platform/accelerate/kiss_fftr.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BrindleCore {

WaveStack::WaveStack() {
    std::size_t offset = 0;
    for (int k = 0; k < levelCount; ++k) {
        // The lengths 1024, 512 and so on down to 2 add up to 2046, which fits in the 2048 floats
        // of data_.
        pWave[k] = data_.data() + offset;
        offset += static_cast<std::size_t>(1024 >> k);
    }
}

void WaveStack::initStack(const float* cycle, int maxHarmonic) {
    data_.fill(0.0f);
    if (!cycle) return;
    std::copy(cycle, cycle + 1024, pWave[0]);

    kiss_fftr_cfg fwd = kiss_fftr_alloc(1024, 0, nullptr, nullptr);
    kiss_fftr_cfg inv = kiss_fftr_alloc(1024, 1, nullptr, nullptr);
    if (fwd && inv) {
        std::vector<kiss_fft_cpx> bins(513);
        std::vector<float> full(1024);
        kiss_fftr(fwd, pWave[0], bins.data());
        for (int k = (maxHarmonic == 512 ? 1 : 0); k < levelCount; ++k) {
            // h is the first bin cleared: level 3 has 128 entries and h = 64, so bins 0 to 63
            // survive.
            int h = std::max(0, std::min(1 << (9 - k), maxHarmonic));
            // Zeroing accumulates: each level keeps fewer harmonics than the one before.
            for (int b = h; b <= 512; ++b) bins[b] = {0.0f, 0.0f};
            kiss_fftri(inv, bins.data(), full.data());
            const int n = 1024 >> k;
            // The transform pair is unscaled and multiplies by 1024, so 1/512 leaves twice the
            // input amplitude.
            for (int i = 0; i < n; ++i) pWave[k][i] = full[i << k] * (1.0f / 512.0f);
        }
    }
    kiss_fftr_free(fwd);
    kiss_fftr_free(inv);
}

int WaveStack::levelFor(double d) {
    d = std::fabs(d);
    if (std::isnan(d)) return -1;
    if (d * 1024.0 < 1.0) return 0;
    // For d = 1/512, level 1 gives exactly 1 and is passed over; level 2 gives 0.5 and is chosen.
    for (int k = 1; k < levelCount; ++k)
        if (d * static_cast<double>(1024 >> k) < 1.0) return k;
    return -1;
}

}  // namespace BrindleCore
