#pragma once
// Partitioned convolution with an impulse response, at a fixed output gain of 0.05. No
// parameters. The node sends the response (`setUpTable`, copied here so the caller's memory may
// go), the partition length, then `initConvolutionEngine`; until then, and after `deinit`, the
// kernel passes its input through.
#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRConvolutionDSP : public BRKitModuleDSP<BRConvolutionDSP, sp_conv, BRModuleLayout::mono> {
public:
    static constexpr double kOutputGain = 0.05;

    BRConvolutionDSP() : BRKitModuleDSP({}) {}
    ~BRConvolutionDSP() override;

    // The modules come from `initConvolutionEngine` only.
    void init(std::int32_t channels, double rate) override { BRSoundpipeDSPBase::init(channels, rate); }
    void setUpTable(float* samples, std::uint32_t size) override;
    void setPartitionLength(std::int32_t length) override { partitionLength = length; }
    void initConvolutionEngine() override;
    void initModule(sp_conv* m) { sp_conv_init(sp, m, impulseResponse, static_cast<SPFLOAT>(partitionLength)); }
    void finishSample(float, float& out) { out = static_cast<float>(out * kOutputGain); }

    std::uint32_t impulseResponseSize = 4096;
    std::int32_t partitionLength = 2048;

private:
    sp_ftbl* impulseResponse = nullptr;
};

extern "C" BRDSPBase* createConvolutionDSP(int channelCount, double sampleRate);
