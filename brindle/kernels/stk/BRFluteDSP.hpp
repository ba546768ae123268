#pragma once
// Flute kernel: STK's flute (lowest frequency 100 Hz). Frequency 440 Hz, amplitude 1. STK's flute
// sounds sharp of the frequency it is given (by 23 to 50 cents over 200 Hz to 2 kHz), so the kernel
// asks it for the frequency that sounds the note (within 2 cents from 200 Hz to 2.1 kHz).
#include <stk/Flute.h>

#include "brindle/kernels/stk/BRSTKTonalDSP.hpp"

class BRFluteDSP : public BRSTKInstrumentDSP<stk::Flute, 440, 10, 100> {
protected:
    double tunedFrequency(double frequency, double amplitude, double rate) const override;
};

extern "C" BRDSPBase* createFluteDSP(int channelCount, double sampleRate);
