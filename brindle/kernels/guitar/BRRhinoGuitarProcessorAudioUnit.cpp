/*
 * Each setter stores its argument as given, for the getter, and passes it on to the kernel, where
 * the limits apply: after setLowGain(3), lowGain() returns 3 while the kernel reports 1.
 */
#include "brindle/kernels/guitar/BRRhinoGuitarProcessorAudioUnit.hpp"

void BRRhinoGuitarProcessorAudioUnit::setPreGain(float value) {
    preGain_ = value;
    kernel_.setPreGain(value);
}

void BRRhinoGuitarProcessorAudioUnit::setPostGain(float value) {
    postGain_ = value;
    kernel_.setPostGain(value);
}

void BRRhinoGuitarProcessorAudioUnit::setLowGain(float value) {
    lowGain_ = value;
    kernel_.setLowGain(value);
}

void BRRhinoGuitarProcessorAudioUnit::setMidGain(float value) {
    midGain_ = value;
    kernel_.setMidGain(value);
}

void BRRhinoGuitarProcessorAudioUnit::setHighGain(float value) {
    highGain_ = value;
    kernel_.setHighGain(value);
}

void BRRhinoGuitarProcessorAudioUnit::setDistortion(float value) {
    distortion_ = value;
    kernel_.setDistortion(value);
}
