#pragma once
// The Rhino unit: a guitar amplifier of pre-gain, distortion, three bands and post-gain (see its
// kernel). The property setters clamp to the tree's ranges and reach the kernel at once; the
// getters return the value last given.
#include "brindle/kernels/guitar/BRGuitarAudioUnit.hpp"
#include "brindle/kernels/guitar/BRRhinoGuitarProcessorDSPKernel.hpp"

class BRRhinoGuitarProcessorAudioUnit : public BRGuitarAudioUnit<BRRhinoGuitarProcessorDSPKernel> {
public:
    using BRGuitarAudioUnit::BRGuitarAudioUnit;

    float preGain() const { return preGain_; }
    float postGain() const { return postGain_; }
    float lowGain() const { return lowGain_; }
    float midGain() const { return midGain_; }
    float highGain() const { return highGain_; }
    float distortion() const { return distortion_; }

    void setPreGain(float value);
    void setPostGain(float value);
    void setLowGain(float value);
    void setMidGain(float value);
    void setHighGain(float value);
    void setDistortion(float value);

private:
    float preGain_ = 5, postGain_ = 0.7f, lowGain_ = 0, midGain_ = 0, highGain_ = 0, distortion_ = 1;
};
