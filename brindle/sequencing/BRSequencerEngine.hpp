#pragma once
// The step sequencer's audio unit: a silent music device whose kernel runs once per render cycle
// and sends the events and notes of its window to a target unit (see
// BRSequencerEngineDSPKernel.hpp for the timing and the threads). The engine pulls it only so
// that the kernel runs; its output is silence. A sequencer track owns one.
#include <functional>

#include "brindle/internals/BRAudioUnit.hpp"
#include "brindle/internals/BufferedBus.hpp"
#include "brindle/sequencing/BRSequencerEngineDSPKernel.hpp"

class BRSequencerEngine : public BRAudioUnit {
public:
    explicit BRSequencerEngine(const AudioComponentDescription& componentDescription,
                               AudioComponentInstantiationOptions options = 0);

    void createParameters() override;
    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    AUInternalRenderBlock internalRenderBlock() override;

    double tempo() const { return kernel_.tempo(); }
    // Keeps the musical position.
    void setTempo(double bpm) { kernel_.setTempo(bpm); }
    double length() const { return kernel_.length(); }
    void setLength(double beats) { kernel_.setLength(beats); }
    double maximumPlayCount() const { return kernel_.maximumPlayCount.load(); }
    void setMaximumPlayCount(double count);
    double currentPosition() const { return kernel_.currentPosition(); }
    std::int64_t positionInSamples() const { return kernel_.positionInSamples(); }
    bool seqEnabled() const { return kernel_.seqEnabled.load(); }
    void setSeqEnabled(bool enabled) { kernel_.seqEnabled.store(enabled); }
    bool loopEnabled() const { return kernel_.loopEnabled.load(); }
    void setLoopEnabled(bool enabled) { kernel_.loopEnabled.store(enabled); }
    // The unit that receives the MIDI; none sends nothing.
    void setTarget(AudioUnit target);
    void setTarget(const std::shared_ptr<AUAudioUnit>& target);

    void addMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, double beat) {
        kernel_.addMIDIEvent(status, data1, data2, beat);
    }
    void addMIDINote(std::uint8_t note, std::uint8_t velocity, double beat, double duration, std::uint8_t channel = 0) {
        kernel_.addMIDINote(note, velocity, beat, duration, channel);
    }
    void removeEvent(double beat) { kernel_.removeEvent(beat); }
    void removeNote(double beat) { kernel_.removeNote(beat); }
    void clear() { kernel_.clear(); }
    // Ends every playing note, oldest first, at the start of the next render.
    void stopPlayingNotes() { kernel_.stopPlayingNotes(); }
    void rewind() { kernel_.rewind(); }
    void seekTo(double beat) { kernel_.seekTo(beat); }

    void start() override { kernel_.started.store(true); }
    void stop() override { kernel_.started.store(false); }
    bool isPlaying() const override { return kernel_.started.load(); }
    bool isSetUp() const override { return kernel_.resetted.load(); }
    void setShouldBypassEffect(bool bypass) override;

    const std::function<void()>& loopCallback() const { return kernel_.loopCallback; }
    void setLoopCallback(std::function<void()> callback) { kernel_.loopCallback = std::move(callback); }
    float startPoint() const { return startPoint_; }
    void setStartPoint(float value) { startPoint_ = value; }

    BRSequencerEngineDSPKernel& kernel() { return kernel_; }
    const BRSequencerEngineDSPKernel& kernel() const { return kernel_; }

private:
    BRSequencerEngineDSPKernel kernel_;
    BufferedBus outputBusBuffer_;
    float startPoint_ = 0;
};
