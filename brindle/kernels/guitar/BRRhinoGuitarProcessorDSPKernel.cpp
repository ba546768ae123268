/*
 * Runs the first two channels through pre-gain, a saturator, the high, mid and low equalisers, a
 * make-up gain and post-gain, and copies further channels across unchanged. Parameters are stepped
 * and filter coefficients recomputed once per frame, before any channel's sample is filtered.
 * createBlocks must have run first; until then process returns without writing output.
 */
#include "brindle/kernels/guitar/BRRhinoGuitarProcessorDSPKernel.hpp"

#include <cstring>

using U = AudioUnitParameterUnit;

// Rows are indexed by address, so their order must match the address constants used in process.
// The band gains take ramps up to ±10 though the tree stops at ±1. The post-gain ramper starts at
// 0, not at its default of 0.7, which the unit hands over when it builds the tree.
const BRRhinoGuitarProcessorDSPKernel::Table BRRhinoGuitarProcessorDSPKernel::kParameters = {{
    {"preGain", "Pregain", 0, 10, U::Generic, 5, 5, 0, 10},
    {"postGain", "Postgain", 0, 1, U::Generic, 0.7f, 0, 0, 1},
    {"lowGain", "Low frequencies.", -1, 1, U::Generic, 0, 0, -10, 10},
    {"midGain", "Mid frequencies.", -1, 1, U::Generic, 0, 0, -10, 10},
    {"highGain", "High frequencies.", -1, 1, U::Generic, 0, 0, -10, 10},
    {"distortion", "Distortion Amount", 1, 20, U::Generic, 1, 1, 1, 20},
}};

void BRRhinoGuitarProcessorDSPKernel::createBlocks(int rate) {
    data.leftRageProcessor = std::make_unique<RageProcessor>(rate);
    data.rightRageProcessor = std::make_unique<RageProcessor>(rate);
    // The equalisers get no settings here; process calculates their coefficients in each frame
    // before it filters.
    for (auto* eq : {&data.leftEqLo, &data.rightEqLo, &data.leftEqMi, &data.rightEqMi, &data.leftEqHi,
                     &data.rightEqHi})
        *eq = std::make_unique<Equalisator>();
}

void BRRhinoGuitarProcessorDSPKernel::process(std::uint32_t frameCount, std::uint32_t bufferOffset) {
    if (!data.leftRageProcessor || !outBufferListPtr || !inBufferListPtr) return;
    const std::uint32_t count = std::min(inBufferListPtr->mNumberBuffers, outBufferListPtr->mNumberBuffers);
    // There are blocks for two channels only, left and right; the rest are handled after the frame
    // loop.
    const std::uint32_t processed = std::min<std::uint32_t>(count, 2);
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
        data.preGain = step(preGainAddress);
        data.postGain = step(postGainAddress);
        data.lowGain = step(lowGainAddress);
        data.midGain = step(midGainAddress);
        data.highGain = step(highGainAddress);
        data.distortion = step(distortionAddress);
        // A band parameter is scaled to the gain its filter takes: at 1 the low band gets 2, the
        // mid 2.5 and the high 15. A ramp to 10 therefore asks the high band for 150. Left and
        // right get equal coefficients but keep their own filter state.
        for (Equalisator* eq : {data.leftEqLo.get(), data.rightEqLo.get()})
            eq->calc_filter_coeffs(7, 120, sampleRate, 0.75, 2.0 * data.lowGain, false);
        for (Equalisator* eq : {data.leftEqMi.get(), data.rightEqMi.get()})
            eq->calc_filter_coeffs(6, 2450, sampleRate, 1.7, 2.5 * data.midGain, true);
        for (Equalisator* eq : {data.leftEqHi.get(), data.rightEqHi.get()})
            eq->calc_filter_coeffs(8, 6100, sampleRate, 1.6, 15.0 * data.highGain, false);

        const bool running = isStarted();
        // Offsets the level added by distortion: 1 gives 1.25 and 20 gives 0.0625. The parameter's
        // minimum of 1 keeps the divisor away from zero.
        const double makeUp = 1.0 / (data.distortion * 0.8);
        const float drive = 2.0f * data.distortion;
        const std::uint32_t i = frame + bufferOffset;
        for (std::uint32_t channel = 0; channel < processed; ++channel) {
            // The input is read before the output is written, so a channel may be processed in
            // place.
            const float in = AudioBufferListChannel(inBufferListPtr, channel)[i];
            float out = in;
            if (running) {
                const bool left = channel == 0;
                const float r = (left ? *data.leftRageProcessor : *data.rightRageProcessor).doRage(in * data.preGain,
                                                                                                   drive, drive);
                const float hi = (left ? *data.leftEqHi : *data.rightEqHi).filter(r);
                const float mi = (left ? *data.leftEqMi : *data.rightEqMi).filter(hi);
                const float y = (left ? *data.leftEqLo : *data.rightEqLo).filter(mi);
                out = data.postGain * static_cast<float>(y * makeUp);
            }
            AudioBufferListChannel(outBufferListPtr, channel)[i] = out;
        }
    }
    // These channels are copied whether the kernel is running or stopped.
    for (std::uint32_t channel = processed; channel < count; ++channel) {
        const float* in = AudioBufferListChannel(inBufferListPtr, channel) + bufferOffset;
        float* out = AudioBufferListChannel(outBufferListPtr, channel) + bufferOffset;
        // When both lists share a buffer the samples are already in place; memmove also allows for
        // ranges that partly overlap.
        if (in != out) std::memmove(out, in, frameCount * sizeof(float));
    }
}
