#pragma once
// Auto-panner: the stereo panner's position follows the table oscillator at `frequency`,
// pan = (2v − 1) × `depth`. A mono stream gets the left output of the panner fed on both inputs;
// channels past the second pass unchanged.
#include "brindle/kernels/modulation/BRTableModulatorDSP.hpp"
#include "platform/soundpipe/sp_panst.hpp"

class BRAutoPannerDSP : public BRTableModulatorDSP {
public:
    ~BRAutoPannerDSP() override;
    void init(std::int32_t channels, double rate) override;
    void deinit() override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

private:
    sp_panst* panner = nullptr;
};

extern "C" BRDSPBase* createAutoPannerDSP(int channelCount, double sampleRate);
