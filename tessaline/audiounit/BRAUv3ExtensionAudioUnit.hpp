#pragma once
// A thin base for the extension's version-3 unit: it stores the parameter tree, the render block
// and the one output bus a subclass supplies, and keeps the host's musical-context,
// transport-state and MIDI-output blocks while render resources are allocated.
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/audiotoolbox/AUAudioUnit.hpp"

class BRAUv3ExtensionAudioUnit : public AUAudioUnit {
public:
    // Throws NSError as the platform's unit does.
    BRAUv3ExtensionAudioUnit(const AudioComponentDescription& componentDescription,
                             AudioComponentInstantiationOptions options = 0);

    std::shared_ptr<AUParameterTree> parameterTree() override { return _parameterTree; }
    void setParameterTree(std::shared_ptr<AUParameterTree> tree) override { _parameterTree = std::move(tree); }
    AUInternalRenderBlock internalRenderBlock() override { return _internalRenderBlock; }
    std::shared_ptr<AUAudioUnitBusArray> outputBusses() override { return _outputBusArray; }

    // One output bus in the framework's current format; throws NSError when it cannot be made.
    virtual void setOutputBusArrays();

    void allocateRenderResources() override;
    void deallocateRenderResources() override;
    // Accepts every configuration, printing each one's size and controller flag.
    std::set<NSUInteger> supportedViewConfigurations(const std::vector<AUAudioUnitViewConfiguration>& available) override;

    // The host's blocks, kept for subclasses while resources are allocated.
    std::optional<AUHostMusicalContextBlock> mcb;
    std::optional<AUHostTransportStateBlock> tsb;
    std::optional<AUMIDIOutputEventBlock> moeb;

protected:
    void storeHostBlocks();
    void forgetHostBlocks();

    std::shared_ptr<AUParameterTree> _parameterTree;
    AUInternalRenderBlock _internalRenderBlock;
    std::shared_ptr<AUAudioUnitBus> outputBus;
    std::shared_ptr<AUAudioUnitBusArray> _outputBusArray;
};
