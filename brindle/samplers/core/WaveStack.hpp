#pragma once
#include "brindle/samplers/core/FunctionTable.hpp"

#include <array>

namespace BrindleCore {

// Ten band-limited copies of one waveform cycle: level k has 1024 >> k entries and only the
// harmonics below half its length, so a note of any pitch reads without aliasing.
class WaveStack {
public:
    static constexpr int levelCount = 10;

    WaveStack();
    WaveStack(const WaveStack&) = delete;
    WaveStack& operator=(const WaveStack&) = delete;

    // cycle holds 1024 samples. With maxHarmonic 512 level 0 stays a plain copy.
    void initStack(const float* cycle, int maxHarmonic = 512);

    float interp(int level, float phase) const {
        if (level < 0 || level >= levelCount) return 0.0f;
        return readCycle(pWave[level], 1024 >> level, phase);
    }

    // The level to read for a phase increment in cycles per sample; -1 at or above half the
    // sample rate, where no level holds anything below the Nyquist frequency.
    static int levelFor(double phaseIncrement);

    const float* level(int k) const { return pWave[k]; }

private:
    std::array<float, 2048> data_{};
    float* pWave[levelCount];
};

}  // namespace BrindleCore
