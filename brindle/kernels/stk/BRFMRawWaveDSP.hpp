#pragma once
// The FM instruments among the STK kernels (Rhodes piano, tubular bells) read two raw waves, which
// each kernel writes into a fresh folder of its own at every `init` and removes when it makes the
// next or is destroyed. Frequency 110 Hz, amplitude 0.5. When the folder or its files cannot be
// made the kernel logs once and stays silent.
#include "brindle/kernels/stk/BRSTKTonalDSP.hpp"

template <class Instrument>
class BRFMRawWaveDSP : public BRSTKInstrumentDSP<Instrument, 110, 5> {
public:
    const std::string& rawWavePath() const { return folder_.path(); }

protected:
    BRSTKPointer<stk::Instrmnt> makeInstrument(double rate) override {
        static const std::string sine = BRSineWaveRawBytes(), blank = BRHalfWaveBlankRawBytes();
        const BRRawWave files[] = {{"sinewave.raw", sine}, {"fwavblnk.raw", blank}};
        if (!folder_.create(files)) return nullptr;
        return BRSTKMake<Instrument>(rate, &folder_.path());
    }

private:
    BRRawWaveFolder folder_;
};
