#pragma once
// Plucked string kernel, built for 110 Hz as its lowest frequency (lower ones are raised by
// octaves). A `trigger()` plucks the string afresh on every frame of the next render, and the
// string rings on from the end of that render; a render while stopped also takes the trigger.
// `triggerFrequencyAmplitude` jumps both ramps to its values, then triggers. Values are taken as
// they come (no bounds). Plays from its creation.
// Parameters: 0 frequency (110), 1 amplitude (0.5); 2 rampDuration.
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "brindle/kernels/generators/BRStruckGenerator.hpp"

class BRPluckedStringDSP : public BRKitGeneratorDSP<BRPluckedStringDSP, sp_pluck> {
public:
    static constexpr BRKernelParameter kParameters[] = {BRUnboundedParameter(110), BRUnboundedParameter(0.5f)};

    BRPluckedStringDSP() : BRKitGeneratorDSP(kParameters) {}

    void trigger() override { strike_.strike(); }
    void triggerFrequencyAmplitude(float frequency, float amplitude) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;

    void setUpModule();
    float frame(const float* v);

private:
    BRStruckGenerator strike_;
    bool struck_ = false;  // render thread: the next frame plucks
};

extern "C" BRDSPBase* createPluckedStringDSP(int channelCount, double sampleRate);
