#include "brindle/kernels/stk/BRFluteDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createFluteDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRFluteDSP>(channelCount, sampleRate);
}
