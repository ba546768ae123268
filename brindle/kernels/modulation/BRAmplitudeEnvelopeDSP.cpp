/*
 * Multiplies the input by an ADSR envelope. init creates the module and reset initialises it, so
 * both must come before rendering; start and stop only store the gate and call the base, and
 * process reads that gate. process doesn't test whether the kernel is started, which lets the
 * release sound after stop.
 */
#include "brindle/kernels/modulation/BRAmplitudeEnvelopeDSP.hpp"

#include "brindle/kernels/BRKernelChannels.hpp"
#include "brindle/kernels/BRKernelFactory.hpp"

BRAmplitudeEnvelopeDSP::~BRAmplitudeEnvelopeDSP() { sp_adsr_destroy(&envelope); }

void BRAmplitudeEnvelopeDSP::init(std::int32_t channels, double rate) {
    BRSoundpipeDSPBase::init(channels, rate);
    sp_adsr_destroy(&envelope);
    sp_adsr_create(&envelope);
}

void BRAmplitudeEnvelopeDSP::deinit() { sp_adsr_destroy(&envelope); }

void BRAmplitudeEnvelopeDSP::reset() {
    if (!envelope) return;
    sp_adsr_init(sp, envelope);
    // These match the parameter defaults, and process overwrites them from the parameters before
    // it computes a frame.
    envelope->atk = 0.1f;
    envelope->dec = 0.1f;
    envelope->sus = 1.0f;
    envelope->rel = 0.1f;
}

void BRAmplitudeEnvelopeDSP::start() {
    gate.store(1.0f, std::memory_order_relaxed);
    BRSoundpipeDSPBase::start();
}

void BRAmplitudeEnvelopeDSP::stop() {
    gate.store(0.0f, std::memory_order_relaxed);
    BRSoundpipeDSPBase::stop();
}

void BRAmplitudeEnvelopeDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const std::uint32_t channels = BRRenderChannels(*this);
    if (!envelope) {
        // Without a module the ramps still advance, so the parameters keep in time with the
        // stream.
        parameters.advanceAcross(now, frames, offset);
        BRCopyThrough(*this, frames, offset, channels);
        return;
    }
    // The gate is read once per call, so a start or stop made during a render is heard from the
    // next one.
    float g = gate.load(std::memory_order_relaxed);
    parameters.renderInSteps(now, frames, offset, [&](std::uint32_t begin, std::uint32_t end) {
        envelope->atk = parameters.value(0);
        envelope->dec = parameters.value(1);
        envelope->sus = parameters.value(2);
        envelope->rel = parameters.value(3);
        for (std::uint32_t i = begin; i < end; ++i) {
            // One envelope value per frame serves all the channels; computing it inside the
            // channel loop would run the envelope faster with more channels.
            float e = 0.0f;
            sp_adsr_compute(sp, envelope, &g, &e);
            output = e;
            for (std::uint32_t c = 0; c < channels; ++c) BROutputChannel(*this, c)[i] = BRInputChannel(*this, c)[i] * e;
        }
    });
}

BRDSPBase* createAmplitudeEnvelopeDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRAmplitudeEnvelopeDSP>(channelCount, sampleRate);
}
