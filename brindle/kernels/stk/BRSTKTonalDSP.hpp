#pragma once
// Base of the kernels that play a tonal STK instrument (clarinet, flute, Rhodes piano, tubular
// bells) on `BRDSPBase`, without a kit context. The instrument sounds a note when triggered: the
// render that takes a trigger calls `noteOn` once, before its first tick (a stopped render takes it
// too, and that note never sounds); the instrument is ticked once per frame and every channel
// carries that sample. Stopped, the output is 0 and the instrument stands still.
// Parameters, taken as they come: 0 frequency (Hz), 1 amplitude; 2 rampDuration (seconds, read
// back as set). Render events do not reach them (`startRamp` is the family's empty one).
// `init` builds a new instrument with the process-wide rate (and raw-wave path) set under the STK
// lock; an instrument STK cannot build leaves the kernel silent.
#include <span>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"
#include "brindle/kernels/generators/BRStruckGenerator.hpp"
#include "brindle/kernels/stk/BRSTKSupport.hpp"

#include <stk/Instrmnt.h>

class BRSTKTonalDSP : public BRRampedDSP<BRDSPBase> {
public:
    explicit BRSTKTonalDSP(std::span<const BRKernelParameter> table) : BRRampedDSP(table) {}

    void init(std::int32_t channels, double rate) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;
    void trigger() override { strike_.strike(); }
    void triggerFrequencyAmplitude(float frequency, float amplitude) override;

    bool triggerPending() const { return strike_.pending(); }
    bool hasInstrument() const { return instrument_ != nullptr; }

protected:
    // Builds the instrument (under the STK lock, through BRSTKMake); null when it cannot.
    virtual BRSTKPointer<stk::Instrmnt> makeInstrument(double rate) = 0;

private:
    BRStruckGenerator strike_;
    BRSTKPointer<stk::Instrmnt> instrument_;
};

// The common shape of the four members: their defaults and their instrument.
template <class Instrument, int DefaultFrequency, int DefaultAmplitudeTenths, int LowestFrequency = 0>
class BRSTKInstrumentDSP : public BRSTKTonalDSP {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(static_cast<float>(DefaultFrequency)),
        BRUnboundedParameter(static_cast<float>(DefaultAmplitudeTenths) / 10.0f),
    };
    BRSTKInstrumentDSP() : BRSTKTonalDSP(kParameters) {}

protected:
    BRSTKPointer<stk::Instrmnt> makeInstrument(double rate) override {
        if constexpr (LowestFrequency > 0)
            return BRSTKMake<Instrument>(rate, nullptr, static_cast<stk::StkFloat>(LowestFrequency));
        else
            return BRSTKMake<Instrument>(rate, nullptr);
    }
};
