#pragma once
// The older unit base: an output bus in the framework's default format, a parameter tree, and a
// ramp set-up that turns every change made through the tree into a ramped render event (scheduled
// at AUEventSampleTimeImmediate over `rampDuration` × the output rate samples). Subclasses keep
// their own `DSPKernel` and `BufferedBus` records. Since C++ constructors do not dispatch
// virtually, a subclass calls `createParameters()` from its own constructor.
#include <memory>

#include "platform/audiotoolbox/AUAudioUnit.hpp"

class BRAudioUnit : public AUAudioUnit {
public:
    explicit BRAudioUnit(const AudioComponentDescription& componentDescription,
                         AudioComponentInstantiationOptions options = 0);

    virtual void start() {}
    virtual void stop() {}
    virtual bool isPlaying() const { return false; }
    virtual bool isSetUp() const { return false; }
    virtual void createParameters() {}

    double rampDuration() const { return rampDuration_; }
    // A new value rebuilds the scheduling observer.
    void setRampDuration(double seconds);
    void setUpParameterRamp();

    AUImplementorValueProvider getter();
    AUImplementorValueObserver setter();

    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override;
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override;
    void allocateRenderResources() override;

    std::shared_ptr<AUAudioUnitBusArray> outputBusArray;
    std::shared_ptr<AUAudioUnitBus> outputBus;
    std::shared_ptr<AUAudioUnitBusArray> inputBusArray;
    std::shared_ptr<AVAudioFormat> defaultFormat;

private:
    double rampDuration_ = 0.0;
};
