/*
 * Builds the unit with an empty parameter tree, whose observer ignores writes and whose provider
 * answers 0.
 */
#include "brindle/kernels/trackers/BRFrequencyTrackerAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"

BRFrequencyTrackerAudioUnit::BRFrequencyTrackerAudioUnit(const AudioComponentDescription& desc,
                                                         AudioComponentInstantiationOptions options)
    : BRTrackerAudioUnit(desc, options) {
    auto tree = AUParameterTreeExt::treeWithChildren({});
    tree->setImplementorValueObserver([](AUParameter*, AUValue) {});
    tree->setImplementorValueProvider([](AUParameter*) { return AUValue{0}; });
    // Installed last, with both callbacks already in place.
    setParameterTree(tree);
}
