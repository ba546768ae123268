/*
 * Passes a trigger from a pending flag to the string module: `process` takes the flag once per
 * render, and `frame` turns it into the module's strike input.
 */
#include "brindle/kernels/generators/BRPluckedStringDSP.hpp"

#include "brindle/kernels/BRKernelFactory.hpp"

void BRPluckedStringDSP::setUpModule() {
    sp_pluck_init(sp, module, 110.0f);
    module->amp = 0.5f;
    module->freq = 110.0f;
}

void BRPluckedStringDSP::triggerFrequencyAmplitude(float frequency, float amplitude) {
    // Both values jump before the flag is raised, so the render that takes the strike already has
    // the new note.
    setParameter(0, frequency, true);
    setParameter(1, amplitude, true);
    trigger();
}

void BRPluckedStringDSP::process(std::uint32_t frames, std::uint32_t offset) {
    // Assigned on every render, so a strike taken by a render that ran no frame is dropped by the
    // next.
    struck_ = strike_.take();
    BRKitGeneratorDSP::process(frames, offset);
}

float BRPluckedStringDSP::frame(const float* v) {
    module->freq = v[0];
    module->amp = v[1];
    // The render that takes a trigger plucks on its first frame only.
    float strike = struck_ ? 1.0f : 0.0f, out = 0.0f;
    struck_ = false;
    sp_pluck_compute(sp, module, &strike, &out);
    return out;
}

BRDSPBase* createPluckedStringDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRPluckedStringDSP>(channelCount, sampleRate);
}
