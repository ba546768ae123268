/*
 * Creates, updates and finally destroys the kernel's one kit context, with the base init running
 * first.
 */
#include "brindle/kernels/BRSoundpipeKernel.hpp"

BRSoundpipeKernel::~BRSoundpipeKernel() {
    if (sp) sp_destroy(&sp);
}

void BRSoundpipeKernel::init(std::int32_t channelCount, double rate) {
    BRDSPKernel::init(channelCount, rate);
    if (!sp) sp_create(&sp);
    sp->sr = static_cast<int>(rate);
    sp->nchan = channelCount;
}
