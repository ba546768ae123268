/*
 * Fills in the base unit's output side and its copies of the host's blocks. A subclass calls
 * setOutputBusArrays while it is being built, because outputBusses just hands back what that call
 * stored. The copies follow the render resources: allocating takes them and deallocating drops
 * them, so overrides of those two methods need to call these.
 */
#include "tessaline/audiounit/BRAUv3ExtensionAudioUnit.hpp"

#include <cstdio>

#include "brindle/internals/BRSettings.hpp"
#include "platform/foundation/NumberText.hpp"
#include "platform/foundation/OSLogSink.hpp"

BRAUv3ExtensionAudioUnit::BRAUv3ExtensionAudioUnit(const AudioComponentDescription& componentDescription,
                                                   AudioComponentInstantiationOptions options)
    : AUAudioUnit(componentDescription, options) {}

void BRAUv3ExtensionAudioUnit::setOutputBusArrays() {
    outputBus = AUAudioUnitBus::create(BRSettings::audioFormat());
    // The bus is also kept on its own, so a subclass can read the format agreed with the host
    // without searching the array.
    _outputBusArray = std::make_shared<AUAudioUnitBusArray>(this, AUAudioUnitBusType::Output,
                                                            std::vector<std::shared_ptr<AUAudioUnitBus>>{outputBus});
}

void BRAUv3ExtensionAudioUnit::storeHostBlocks() {
    // An empty block is not stored, so an optional that holds a value holds a block that can be
    // called.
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
        os_log_console("width " + swiftDescription(c.width()) + " height " + swiftDescription(c.height()) +
                       " has controller " + (c.hostHasController() ? "true" : "false") + "\n\n");
        // The result holds indexes into the list, not configurations: three available sizes give
        // 0, 1 and 2.
        all.insert(i);
    }
    return all;
}
