#pragma once
// Compressor: channel 0 on one instance, the other channels on a second.
// Parameters: 0 ratio 0.01…100 (1); 1 threshold −100…0 dB (0); 2 attackDuration 0…1 s (0.1);
// 3 releaseDuration 0…1 s (0.1); 4 rampDuration. Address 5 reads the compression amount: the
// mean |input − output| over the samples of the last rendered segment (0 while stopped).
#include <atomic>
#include <cmath>

#include "brindle/kernels/BRKitModuleDSP.hpp"

class BRDynamicRangeCompressorDSP
    : public BRKitModuleDSP<BRDynamicRangeCompressorDSP, sp_compressor, BRModuleLayout::mono> {
public:
    static constexpr AUParameterAddress kCompressionAmountAddress = 5;
    static constexpr BRKernelParameter kParameters[] = {
        {0.01f, 100.0f, 1.0f},  // ratio
        {-100.0f, 0.0f, 0.0f},  // threshold
        {0.0f, 1.0f, 0.1f},     // attackDuration
        {0.0f, 1.0f, 0.1f},     // releaseDuration
    };
    BRDynamicRangeCompressorDSP() : BRKitModuleDSP(kParameters) {}
    static void apply(sp_compressor& m, const float* v) {
        m.ratio = v[0];
        m.thresh = v[1];
        m.atk = v[2];
        m.rel = v[3];
    }
    void finishSample(float in, float& out) { difference += std::abs(static_cast<double>(in) - out); }

    void init(std::int32_t channels, double rate) override;
    float getParameter(AUParameterAddress address) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

private:
    double difference = 0.0;
    std::atomic<float> compressionAmount{0.0f};
};

extern "C" BRDSPBase* createDynamicRangeCompressorDSP(int channelCount, double sampleRate);
