#pragma once
// Rhodes piano kernel: STK's FM Rhodes, with its raw waves written by the kernel.
#include <stk/Rhodey.h>

#include "brindle/kernels/stk/BRFMRawWaveDSP.hpp"

class BRRhodesPianoDSP : public BRFMRawWaveDSP<stk::Rhodey> {};

extern "C" BRDSPBase* createRhodesPianoDSP(int channelCount, double sampleRate);
