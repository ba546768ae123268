#pragma once
// Tremolo: every channel is scaled by 1 − v, v being the table oscillator at `frequency` with
// amplitude `depth`. The oscillator steps once per channel, the channels taking successive
// values; its rate is divided by the channel count, so the tremolo keeps `frequency` at any count.
#include "brindle/kernels/modulation/BRTableModulatorDSP.hpp"

class BRTremoloDSP : public BRTableModulatorDSP {
public:
    void process(std::uint32_t frames, std::uint32_t offset) override;

private:
    // Whether frames [begin, end) of the input come out unchanged at the oscillator's depth.
    bool passesUnchanged(float* const* in, std::uint32_t channels, std::uint32_t begin, std::uint32_t end);
};

extern "C" BRDSPBase* createTremoloDSP(int channelCount, double sampleRate);
