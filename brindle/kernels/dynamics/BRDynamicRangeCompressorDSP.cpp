/*
 * Runs the compressor and publishes how far its output strays from its input, as a reading at an
 * extra parameter address.
 */
#include "brindle/kernels/dynamics/BRDynamicRangeCompressorDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRDynamicRangeCompressorDSP::init(std::int32_t channels, double rate) {
    BRKitModuleDSP::init(channels, rate);
    compressionAmount.store(0.0f, std::memory_order_relaxed);
}

float BRDynamicRangeCompressorDSP::getParameter(AUParameterAddress address) {
    if (address == kCompressionAmountAddress) return compressionAmount.load(std::memory_order_relaxed);
    return BRKitModuleDSP::getParameter(address);
}

void BRDynamicRangeCompressorDSP::process(std::uint32_t frames, std::uint32_t offset) {
    // finishSample adds to this sum during the base call, so it must start at zero for each
    // segment.
    difference = 0.0;
    BRKitModuleDSP::process(frames, offset);
    const double samples = static_cast<double>(frames) * BRRenderChannels(*this);
    // With 512 frames and 2 channels the sum is divided by 1024; an empty segment gives 0 instead
    // of dividing by zero.
    compressionAmount.store(samples > 0 ? static_cast<float>(difference / samples) : 0.0f, std::memory_order_relaxed);
}

BRDSPBase* createDynamicRangeCompressorDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRDynamicRangeCompressorDSP>(channelCount, sampleRate);
}
