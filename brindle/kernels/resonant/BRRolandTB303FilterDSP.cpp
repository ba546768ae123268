/*
 * Supplies the factory that makes the TB-303 kernel; its C linkage comes from the header's
 * declaration.
 */
#include "brindle/kernels/resonant/BRRolandTB303FilterDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

BRDSPBase* createRolandTB303FilterDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRRolandTB303FilterDSP>(channelCount, sampleRate);
}
