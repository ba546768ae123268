/*
 * Plays one STK instrument, struck by a pending trigger that the next render takes. Parameter
 * ramps advance whether or not it sounds, so they keep time through silence.
 */
#include "brindle/kernels/stk/BRSTKTonalDSP.hpp"

#include "brindle/kernels/generators/BRGeneratorDSP.hpp"

void BRSTKTonalDSP::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    // Frees the old instrument before the new one is built.
    instrument_.reset();
    instrument_ = makeInstrument(rate);
}

void BRSTKTonalDSP::triggerFrequencyAmplitude(float frequency, float amplitude) {
    // Both values jump and are set before the trigger, so the strike finds them in place.
    setParameter(0, frequency, true);
    setParameter(1, amplitude, true);
    trigger();
}

void BRSTKTonalDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const bool due = strike_.take();
    const std::uint32_t channels = BRGeneratorChannels(*this);
    stk::Instrmnt* instrument = instrument_.get();
    if (!isStarted.load(std::memory_order_relaxed) || !instrument) {
        parameters.advanceAcross(now, frames, offset);
        BRGeneratorSilence(*this, frames, offset, channels);
        return;
    }
    bool strike = due;
    parameters.renderInSteps(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        const float frequency = parameters.value(0), amplitude = parameters.value(1);
        for (std::uint32_t i = begin; i < end; ++i) {
            if (strike) instrument->noteOn(frequency, amplitude);
            // Cleared after the first frame, so later steps of the render do not strike again.
            strike = false;
            BRWriteFrame(*this, i, channels, static_cast<float>(instrument->tick(0)));
        }
    });
}
