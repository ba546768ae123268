#pragma once
// Clarinet kernel: STK's clarinet (lowest frequency 100 Hz). Frequency 440 Hz, amplitude 1.
#include <stk/Clarinet.h>

#include "brindle/kernels/stk/BRSTKTonalDSP.hpp"

class BRClarinetDSP : public BRSTKInstrumentDSP<stk::Clarinet, 440, 10, 100> {};

extern "C" BRDSPBase* createClarinetDSP(int channelCount, double sampleRate);
