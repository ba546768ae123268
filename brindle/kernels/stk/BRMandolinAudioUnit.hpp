#pragma once
// The mandolin's unit, on the older unit base: the kernel inside, one output bus with its own
// memory (at most 2 channels), and a tree of two parameters, "detune" (0.0001…100) and "bodySize"
// (0…10), each 1 at first; the kernel holds them to 0…10 and 0…3. The setters write through to
// the kernel at once and the getters return what the setters were given, after that clamp. Once
// render resources are allocated, tree changes reach the kernel as ramps.
#include <cstdint>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/kernels/stk/BRMandolinDSPKernel.hpp"

class BRMandolinAudioUnit : public BRAudioUnit {
public:
    explicit BRMandolinAudioUnit(const AudioComponentDescription& componentDescription,
                                 AudioComponentInstantiationOptions options = 0);

    void createParameters() override;

    float detune() const { return detune_; }
    void setDetune(float detune);
    float bodySize() const { return bodySize_; }
    void setBodySize(float bodySize);
    void setFrequency(float frequency, std::int32_t course) { kernel_.setFrequency(frequency, course); }
    void pluckCourse(std::int32_t course, float position, std::int32_t velocity) {
        kernel_.pluck(course, position, velocity);
    }
    void muteCourse(std::int32_t course) { kernel_.mute(course); }

    bool isSetUp() const override { return kernel_.isSetUp(); }
    bool isPlaying() const override { return kernel_.isStarted(); }

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    BRMandolinDSPKernel& kernel() { return kernel_; }

private:
    BRMandolinDSPKernel kernel_;
    BufferedBus outputBusBuffer_;
    float detune_ = 1.0f;
    float bodySize_ = 1.0f;
};
