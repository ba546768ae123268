/*
 * Owns the impulse response table and builds the convolution modules from it on request, creating
 * the Soundpipe context if none exists yet.
 */
#include "brindle/kernels/reverbs/BRConvolutionDSP.hpp"

#include <algorithm>

#include "brindle/kernels/BRKernelFactory.hpp"

BRConvolutionDSP::~BRConvolutionDSP() {
    // The modules were initialised with the table, so they go before it does.
    destroyModules();
    sp_ftbl_destroy(&impulseResponse);
}

void BRConvolutionDSP::setUpTable(float* samples, std::uint32_t size) {
    if (!sp) sp_create(&sp);
    sp_ftbl_destroy(&impulseResponse);
    // A null pointer counts as an empty response, whatever size says.
    impulseResponseSize = samples ? size : 0;
    sp_ftbl_create(sp, &impulseResponse, impulseResponseSize);
    if (impulseResponseSize > 0) std::copy_n(samples, impulseResponseSize, impulseResponse->tbl);
}

void BRConvolutionDSP::initConvolutionEngine() {
    if (!sp) sp_create(&sp);
    createModules();
}

BRDSPBase* createConvolutionDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRConvolutionDSP>(channelCount, sampleRate);
}
