#pragma once
// Tubular bells kernel: STK's FM tubular bell, with its raw waves written by the kernel.
#include <stk/TubeBell.h>

#include "brindle/kernels/stk/BRFMRawWaveDSP.hpp"

class BRTubularBellsDSP : public BRFMRawWaveDSP<stk::TubeBell> {};

extern "C" BRDSPBase* createTubularBellsDSP(int channelCount, double sampleRate);
