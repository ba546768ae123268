#pragma once
// A node that renders through an AUAudioUnit. Connections set the unit's bus formats (a format the
// unit refuses raises NSInvalidArgumentException); the engine sets the unit's maximum frame count
// and allocates its render resources before the node is first rendered. The unit renders into
// memory of its own: its output lists come with null data pointers.
// Instantiation completes before `instantiate` returns, except with the out-of-process option: then
// the completion runs on AUAudioUnit's instantiation queue (callers hop to their own thread). Music
// devices ('aumu') come as AVAudioUnitMIDIInstrument, effects ('aufx', 'aumf') as
// AVAudioUnitEffect, generators ('augn') as AVAudioUnitGenerator, other types as AVAudioUnit.
#include <functional>
#include <memory>
#include <optional>

#include "platform/audiotoolbox/AUAudioUnit.hpp"
#include "platform/avfoundation/AVAudioNode.hpp"

class AVAudioUnit : public AVAudioNode {
public:
    explicit AVAudioUnit(std::shared_ptr<AUAudioUnit> unit);

    using CompletionHandler = std::function<void(std::shared_ptr<AVAudioUnit>, std::optional<NSError>)>;
    static void instantiate(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options,
                            const CompletionHandler& completionHandler);

    std::shared_ptr<AUAudioUnit> auAudioUnit() const override { return unit_; }
    AudioUnit audioUnit() const { return unit_->audioUnit(); }
    const AudioComponentDescription& audioComponentDescription() const { return unit_->componentDescription(); }
    std::string name() const { return unit_->audioUnitName(); }
    std::string manufacturerName() const { return unit_->manufacturerName(); }
    std::uint32_t version() const { return unit_->componentVersion(); }
    void reset() override { unit_->reset(); }
    std::string description() const override { return describe("AVAudioUnit"); }

    NSUInteger numberOfInputs() const override;
    NSUInteger numberOfOutputs() const override;
    std::shared_ptr<AVAudioFormat> inputFormat(AVAudioNodeBus bus) const override;
    std::shared_ptr<AVAudioFormat> outputFormat(AVAudioNodeBus bus) const override;

    // Final: the engine's cycle renders unit nodes through renderUnit directly.
    OSStatus renderBus(const AVAudioRenderPull& pull, NSUInteger bus, const AudioTimeStamp& ts, AUAudioFrameCount frames,
                       AudioBufferList* out) final;
    // What renderBus does once the output's data pointers are null.
    // `graph` is the renderer whose cycle this is (null outside one).
    __attribute__((always_inline)) static OSStatus renderUnit(AUAudioUnit& unit, const void* graph,
                                                              const AURenderPullInputBlock& pull, NSUInteger bus,
                                                              const AudioTimeStamp& ts, AUAudioFrameCount frames,
                                                              AudioBufferList* out) {
        return unit.renderInGraph(graph, ts, frames, static_cast<NSInteger>(bus), out, pull);
    }

protected:
    void setInputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;
    void setOutputFormat(AVAudioNodeBus bus, std::shared_ptr<AVAudioFormat> format) override;
    void prepareForRendering(AUAudioFrameCount maxFrames, bool offline) override;
    void releaseRenderResources() override;
    // The unit learns the renderer that pulls it (MusicDeviceMIDIEvent times events by it).
    void rendererChanged(AVAudioEngineRenderer* renderer) override { unit_->setRenderGraph(renderer); }
    bool isPreparedForRendering(AUAudioFrameCount maxFrames) const override;

private:
    std::shared_ptr<AUAudioUnit> unit_;
    std::shared_ptr<AUAudioUnitBusArray> inputs_, outputs_;
};
