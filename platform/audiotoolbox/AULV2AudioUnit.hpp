#pragma once
// A unit running one instance of an LV2 plug-in of the system (see LV2Plugins.hpp). Hosting is in
// process: a plug-in that crashes takes the process with it.
// - The plug-in's audio inputs form one input bus and its audio outputs one output bus, a channel
//   per port, 44100 Hz until a connection sets another rate.
// - Each control input port is a parameter addressed by its port index, identified by its symbol,
//   with the plug-in's range and default; values are clamped into the range and reach the plug-in
//   at the start of the next cycle (scheduled parameter events too).
// - The first MIDI input port gets the cycle's MIDI events at their frames; what the first MIDI
//   output port sends goes to `MIDIOutputEventBlock` with its sample time.
// - `latency` comes from the plug-in's latency port, after the cycle that reported it.
// - The instance is made in the constructor at the bus rate; allocation makes it again when the
//   rate or the maximum frame count changed since, connects every port and activates it. The
//   render calls only the plug-in's run.
// - Once its plug-in leaves the system on a rescan the unit is invalidated: it posts
//   kAudioComponentInstanceInvalidationNotification with itself as sender and renders silence.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/audiotoolbox/LV2Plugins.hpp"

class AULV2AudioUnit : public AUAudioUnit {
public:
    // Throws NSError (-10875, with the reason) when the plug-in cannot be made.
    AULV2AudioUnit(const AudioComponentDescription& description, AudioComponentInstantiationOptions options,
                   std::shared_ptr<LV2Scan> scan, std::string uri);
    ~AULV2AudioUnit() override;

    const std::string& pluginURI() const { return uri_; }
    bool isInvalidated() const { return invalidated_.load(std::memory_order_acquire); }
    // Invalidates every live unit of these plug-ins.
    static void invalidateUnitsOf(const std::vector<std::string>& uris);

    std::shared_ptr<AUAudioUnitBusArray> inputBusses() override { return inputs_; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return outputs_; }
    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    void reset() override;
    AUInternalRenderBlock internalRenderBlock() override;
    double latency() const override;

private:
    struct Instance;
    void instantiate(double sampleRate, AUAudioFrameCount maxFrames);
    void connectPorts();
    void connectAudio(AUAudioFrameCount offset);
    void runPiece(AUEventSampleTime start, AUAudioFrameCount from, AUAudioFrameCount to, AUAudioFrameCount frames,
                  const AURenderEvent* events);
    float clamped(std::size_t control, float value) const;
    AUAudioUnitStatus render(const AudioTimeStamp* ts, AUAudioFrameCount frames, AudioBufferList* out,
                             const AURenderEvent* events, const AURenderPullInputBlock& pull);

    std::shared_ptr<LV2Scan> scan_;
    std::string uri_;
    const LV2PluginInfo* info_ = nullptr;
    std::unique_ptr<Instance> instance_;
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
    std::vector<const LV2PortInfo*> audioIn_, audioOut_, controls_;
    const LV2PortInfo* midiIn_ = nullptr;
    const LV2PortInfo* midiOut_ = nullptr;
    std::unique_ptr<std::atomic<float>[]> values_;  // control inputs, by position in controls_
    std::vector<float> portValues_;                  // by port index: what the plug-in reads and writes
    std::vector<float> audio_;                       // every audio port's frames
    std::vector<std::uint64_t> midiInBuffer_, midiOutBuffer_;
    AudioBufferListPtr inputList_;
    AUAudioFrameCount maxFrames_ = 0;
    std::atomic<float> latencyFrames_{0};
    std::atomic<bool> invalidated_{false};
};
