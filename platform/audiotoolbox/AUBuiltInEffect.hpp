#pragma once
// Base of the platform's built-in effect and filter units (manufacturer "appl", flags 0): one
// input and one output bus (the standard format, 44100 Hz stereo until a connection sets
// another), parameters addressed by their platform IDs in the global scope, and a render block
// that pulls the input into the unit's own memory and hands it to the unit's `process`.
// Decided here for the whole family:
// - A value set through the tree (AudioUnitSetParameter included) is clamped into the
//   parameter's range; reading gives the clamped value. Read-only parameters are meters the
//   render thread writes.
// - Values reach the render thread as single atomic floats and take effect at the next cycle; a
//   scheduled parameter event takes effect at its own frame (a ramped one lands on its target
//   there: the family has no ramps).
// - `shouldBypassEffect` passes the input through unchanged.
// - Without a pull-input block the render fails with -10876.
// - A unit whose `inputRate` is not 1 takes that many input frames per output frame: it pulls its
//   input in chunks of its own (at most the maximum frame count, with their own sample times)
//   and reads it at the rate through a cubic interpolator, so the stream's tempo changes. Once
//   it has run at another rate it keeps reading through the interpolator until it is reset.
// `AUBuiltInEffect::registerAll()` registers every built-in unit once (AVAudioUnitEffect made from
// a description calls it); each unit's header says how it sounds.
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"

struct AUBuiltInParameter {
    AudioUnitParameterID id;
    const char* identifier;
    const char* name;
    AUValue minValue;
    AUValue maxValue;
    AUValue defaultValue;
    AudioUnitParameterUnit unit = AudioUnitParameterUnit::Generic;
    bool readOnly = false;
};

class AUBuiltInEffect : public AUAudioUnit {
public:
    static constexpr std::size_t kMaxParameters = 20;
    static constexpr UInt32 kMaxChannels = 8;

    AUBuiltInEffect(const AudioComponentDescription& description, AudioComponentInstantiationOptions options,
                    std::vector<AUBuiltInParameter> parameters);
    ~AUBuiltInEffect() override;

    static void registerAll();

    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return inputs_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    bool canProcessInPlace() const override { return false; }
    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    // The current (clamped) value of a parameter, by its position in the unit's list.
    float value(std::size_t index) const { return values_[index].load(std::memory_order_relaxed); }
    // By platform ID; 0 for an ID the unit does not have.
    float valueForID(AudioUnitParameterID id) const;
    void setValueForID(AudioUnitParameterID id, float value);
    double sampleRate() const { return sampleRate_; }

protected:
    // Control thread, after the memory is made; the render thread is not running.
    virtual void prepare(double sampleRate, UInt32 channels, AUAudioFrameCount maxFrames) = 0;
    // Render thread: `channels` input and output channels of `frames` samples (in and out differ).
    virtual void process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) = 0;
    // Render thread: input frames per output frame (1: the input as it comes).
    virtual double inputRate() const { return 1.0; }
    // Render thread: meters and read-only values.
    void publish(std::size_t index, float value) { values_[index].store(value, std::memory_order_relaxed); }
    const std::vector<AUBuiltInParameter>& parameters() const { return parameters_; }

private:
    AUAudioUnitStatus render(const AudioTimeStamp* timestamp, AUAudioFrameCount frames, AudioBufferList* out,
                             const AURenderEvent* events, const AURenderPullInputBlock& pull);
    void applyEvent(const AURenderEvent& event);
    std::size_t indexOf(AudioUnitParameterID id) const;
    // Fills in[c] with `frames` frames read at `rate` from the pulled input.
    AUAudioUnitStatus readAtRate(const AudioTimeStamp* timestamp, AUAudioFrameCount frames, double rate,
                                 float* const* in, const AURenderPullInputBlock& pull);

    std::vector<AUBuiltInParameter> parameters_;
    std::array<std::atomic<float>, kMaxParameters> values_{};
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
    std::vector<float> memory_;
    AudioBufferListPtr inputList_;
    UInt32 channels_ = 0;
    AUAudioFrameCount maxFrames_ = 0;
    double sampleRate_ = 44100;
    // The interpolator's input: per channel, frames [0, available_) of what was pulled.
    std::vector<float> history_;
    std::size_t historyFrames_ = 0, available_ = 0;
    double position_ = 0;
    double inputTime_ = 0;
    bool varying_ = false;
};
