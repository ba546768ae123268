/*
 * Ties a Soundpipe context to the kernel's life and walks the buffers sample by sample, handing
 * them to an overridable hook that does not touch the context by default.
 */
#include "brindle/internals/BRSoundpipeDSPBase.hpp"

BRSoundpipeDSPBase::~BRSoundpipeDSPBase() {
    if (sp) sp_destroy(&sp);
}

void BRSoundpipeDSPBase::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    if (!sp) sp_create(&sp);
    sp->sr = static_cast<int>(rate);
    sp->nchan = channels;
}

void BRSoundpipeDSPBase::processSample(std::int32_t, float* in, float* out) { *out = *in; }

void BRSoundpipeDSPBase::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        const std::uint32_t frame = bufferOffset + i;
        for (std::int32_t channel = 0; channel < channelCount; ++channel) {
            float* in = AudioBufferListChannel(inBufferListPtr, static_cast<std::uint32_t>(channel)) + frame;
            float* out = AudioBufferListChannel(outBufferListPtr, static_cast<std::uint32_t>(channel)) + frame;
            // The flag is read again for each sample, so a start or stop can take effect in the
            // middle of a buffer.
            if (isStarted.load(std::memory_order_relaxed)) {
                processSample(channel, in, out);
            } else {
                *out = *in;
            }
        }
    }
}
