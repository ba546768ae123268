#include "brindle/kernels/stk/BRFluteDSP.hpp"

#include <algorithm>
#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createFluteDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRFluteDSP>(channelCount, sampleRate);
}

double BRFluteDSP::tunedFrequency(double frequency, double amplitude, double rate) const {
    if (!(frequency > 0) || !(rate > 0) || !std::isfinite(frequency)) return frequency;
    // STK sets the bore for two thirds of the note (the flute overblows to its third mode) and the
    // jet as a fixed share of it, taking off the bore filter's delay and one sample. The note that
    // sounds is pulled sharp by the jet (about 15 cents), by the 0.42 sample of the loop that
    // setting leaves out, and, on low notes, by the DC blocker after the jet, more so the harder
    // it is blown. The shares were measured at 44.1 and 48 kHz over 180 Hz to 2.2 kHz (periods of
    // 20 to 270 samples) and amplitudes 0.2 to 1; outside those the nearest edge is used.
    const double period = std::clamp(rate / frequency, 20.0, 270.0);
    const double blown = std::clamp(amplitude, 0.0, 1.0);
    const double sharp = 15.1047 + 733.131 / period + 0.0115466 * period - 2.45936 * blown + 0.0558766 * blown * period;
    return frequency * std::exp2(-sharp / 1200);
}
