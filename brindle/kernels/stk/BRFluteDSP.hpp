#pragma once
// Flute kernel: STK's flute (lowest frequency 100 Hz). Frequency 440 Hz, amplitude 1.
#include <stk/Flute.h>

#include "brindle/kernels/stk/BRSTKTonalDSP.hpp"

class BRFluteDSP : public BRSTKInstrumentDSP<stk::Flute, 440, 10, 100> {};

extern "C" BRDSPBase* createFluteDSP(int channelCount, double sampleRate);
