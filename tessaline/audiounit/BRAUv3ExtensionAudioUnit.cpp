#include "tessaline/audiounit/BRAUv3ExtensionAudioUnit.hpp"

#include <cstdio>

#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NumberText.hpp"

BRAUv3ExtensionAudioUnit::BRAUv3ExtensionAudioUnit(const AudioComponentDescription& componentDescription,
                                                   AudioComponentInstantiationOptions options)
    : AUAudioUnit(componentDescription, options) {}

void BRAUv3ExtensionAudioUnit::setOutputBusArrays() {
    outputBus = AUAudioUnitBus::create(BRSettings::audioFormat());
    _outputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output,
                                                            std::vector<std::shared_ptr<AUAudioUnitBus>>{outputBus});
}

void BRAUv3ExtensionAudioUnit::storeHostBlocks() {
    if (musicalContextBlock()) mcb = musicalContextBlock();
    if (transportStateBlock()) tsb = transportStateBlock();
    if (MIDIOutputEventBlock()) moeb = MIDIOutputEventBlock();
}

void BRAUv3ExtensionAudioUnit::forgetHostBlocks() {
    mcb.reset();
    tsb.reset();
    moeb.reset();
}

void BRAUv3ExtensionAudioUnit::allocateRenderResources() {
    AUAudioUnit::allocateRenderResources();
    storeHostBlocks();
}

void BRAUv3ExtensionAudioUnit::deallocateRenderResources() {
    AUAudioUnit::deallocateRenderResources();
    forgetHostBlocks();
}

std::set<NSUInteger> BRAUv3ExtensionAudioUnit::supportedViewConfigurations(
    const std::vector<AUAudioUnitViewConfiguration>& available) {
    std::set<NSUInteger> all;
    for (NSUInteger i = 0; i < available.size(); ++i) {
        const auto& c = available[i];
        std::printf("width %s height %s has controller %s\n\n", swiftDescription(c.width()).c_str(),
                    swiftDescription(c.height()).c_str(), c.hostHasController() ? "true" : "false");
        all.insert(i);
    }
    std::fflush(stdout);
    return all;
}
