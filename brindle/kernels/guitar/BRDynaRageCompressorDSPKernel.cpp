/*
 * Steps the five parameter ramps once per frame, loads both compressors with the results, then
 * runs each channel's sample through saturator and compressor. The blocks come from createBlocks,
 * which the base's init calls; until then process returns without writing any output. The fields
 * of `data` link the two: the setters and the frame loop write them, and createBlocks reads them
 * for the compressors' starting settings.
 */
#include "brindle/kernels/guitar/BRDynaRageCompressorDSPKernel.hpp"

using U = AudioUnitParameterUnit;

// Row order must match the Address enum, because the base indexes this table and its rampers by
// address. In these rows the ramp bounds equal the tree's range, so setParameter and startRamp
// clamp alike.
const BRDynaRageCompressorDSPKernel::Table BRDynaRageCompressorDSPKernel::kParameters = {{
    {"ratio", "Ratio to compress with, a value > 1 will compress", 1, 20, U::Hertz, 1, 1, 1, 20},
    {"threshold", "Threshold (in dB) 0 = max", -100, 0, U::Generic, 0, 0, -100, 0},
    {"attackDuration", "Attack duration", 0.1f, 500, U::Seconds, 0.1f, 0.1f, 0.1f, 500},
    {"releaseDuration", "Release duration", 0.1f, 500, U::Seconds, 0.1f, 0.1f, 0.1f, 500},
    {"rage", "Rage Amount", 0.1f, 20, U::Generic, 0.1f, 0.1f, 0.1f, 20},
}};

void BRDynaRageCompressorDSPKernel::createBlocks(int rate) {
    data.leftCompressor = std::make_unique<Compressor>(data.threshold, data.ratio, data.attackDuration,
                                                       data.releaseDuration, rate);
    data.rightCompressor = std::make_unique<Compressor>(data.threshold, data.ratio, data.attackDuration,
                                                        data.releaseDuration, rate);
    data.leftRageProcessor = std::make_unique<RageProcessor>(rate);
    data.rightRageProcessor = std::make_unique<RageProcessor>(rate);
}

void BRDynaRageCompressorDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    // createBlocks makes the four blocks together, so testing one pointer stands for the rest.
    if (!data.leftCompressor || !outBufferListPtr || !inBufferListPtr) return;
    // The smallest of the three counts wins: a stereo input with a mono output processes one
    // channel.
    const std::int32_t count = std::min<std::int32_t>(
        channels, static_cast<std::int32_t>(std::min(inBufferListPtr->mNumberBuffers, outBufferListPtr->mNumberBuffers)));
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
        // Stepping happens outside the channel loop, so both channels get the same value and a
        // ramp's length in frames does not depend on the channel count. It also goes on while the
        // kernel is stopped.
        data.ratio = step(ratioAddress);
        data.threshold = step(thresholdAddress);
        data.attackDuration = step(attackDurationAddress);
        data.releaseDuration = step(releaseDurationAddress);
        data.rage = step(rageAddress);
        for (Compressor* c : {data.leftCompressor.get(), data.rightCompressor.get()})
            c->setParameters(data.threshold, data.ratio, data.attackDuration, data.releaseDuration);

        // Both flags are read once per frame, so a change from the control thread cannot split the
        // channels of one frame.
        const bool running = isStarted();
        const bool rageIsOn = data.rageIsOn.load(std::memory_order_relaxed);
        const std::uint32_t i = frame + bufferOffset;
        for (std::int32_t channel = 0; channel < count; ++channel) {
            const float x = AudioBufferListChannel(inBufferListPtr, channel)[i];
            float y = x;
            if (running) {
                RageProcessor& rage = channel == 0 ? *data.leftRageProcessor : *data.rightRageProcessor;
                Compressor& compressor = channel == 0 ? *data.leftCompressor : *data.rightCompressor;
                float r = rage.doRage(x, data.rage, data.rage);
                if (!rageIsOn) r = x;
                y = compressor.Process(r, false, 1.0f);
            }
            AudioBufferListChannel(outBufferListPtr, channel)[i] = y;
        }
    }
}
