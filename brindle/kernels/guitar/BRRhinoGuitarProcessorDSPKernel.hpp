#pragma once
// The Rhino kernel: pre-gain, two-stage arctangent distortion (drive 2 × distortion), a high
// shelf at 6100 Hz, a peaking band at 2450 Hz and a low shelf at 120 Hz, then post-gain, with the
// level made up by 1 / (0.8 × distortion). All six values ramp per frame and the equalisers take
// new coefficients every frame. Channels 0 and 1 are processed (a mono stream only on the left
// blocks); further channels and a stopped kernel pass their input.
#include <memory>

#include "brindle/kernels/guitar/BRGuitarDSPKernel.hpp"
#include "brindle/kernels/guitar/Equalisator.hpp"
#include "brindle/kernels/guitar/RageProcessor.hpp"

class BRRhinoGuitarProcessorDSPKernel : public BRGuitarDSPKernel<6> {
public:
    enum Address : AUParameterAddress { preGainAddress, postGainAddress, lowGainAddress, midGainAddress,
                                        highGainAddress, distortionAddress };
    static const Table kParameters;

    struct InternalData {
        std::unique_ptr<RageProcessor> leftRageProcessor, rightRageProcessor;
        std::unique_ptr<Equalisator> leftEqLo, rightEqLo, leftEqMi, rightEqMi, leftEqHi, rightEqHi;
        float preGain = 5.0f;
        float postGain = 0.7f;
        float lowGain = 0.0f;
        float midGain = 0.0f;
        float highGain = 0.0f;
        float distortion = 1.0f;
    };

    BRRhinoGuitarProcessorDSPKernel() : BRGuitarDSPKernel(kParameters) {}

    void setPreGain(float value) { data.preGain = setImmediate(preGainAddress, value); }
    void setPostGain(float value) { data.postGain = setImmediate(postGainAddress, value); }
    void setLowGain(float value) { data.lowGain = setImmediate(lowGainAddress, value); }
    void setMidGain(float value) { data.midGain = setImmediate(midGainAddress, value); }
    void setHighGain(float value) { data.highGain = setImmediate(highGainAddress, value); }
    void setDistortion(float value) { data.distortion = setImmediate(distortionAddress, value); }

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;

    InternalData data;

protected:
    void createBlocks(int sampleRate) override;
};
