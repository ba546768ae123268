/*
 * Sets up the effect unit's input and empty parameter tree, and releases the compiled program
 * along with the render resources. Register values bypass the tree and come straight from the
 * kernel.
 */
#include "brindle/operations/BROperationEffectAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"

std::shared_ptr<AUParameterTree> BREmptyOperationParameterTree() {
    auto tree = AUParameterTreeExt::treeWithChildren({});
    tree->setImplementorValueObserver([](AUParameter*, AUValue) {});
    tree->setImplementorValueProvider([](AUParameter*) -> AUValue { return 0; });
    return tree;
}

BROperationEffectAudioUnit::BROperationEffectAudioUnit(const AudioComponentDescription& desc,
                                                       AudioComponentInstantiationOptions options)
    : BRBufferedKernelUnit(desc, options) {
    // Virtual dispatch inside a constructor stops at this class, so an override in a subclass
    // would not run here.
    createParameters();
}

void BROperationEffectAudioUnit::createParameters() {
    setUpInput();
    setParameterTree(BREmptyOperationParameterTree());
}

std::vector<float> BROperationEffectAudioUnit::parameters() const {
    const auto values = kernel_.parameterValues();
    return {values.begin(), values.end()};
}

void BROperationEffectAudioUnit::deallocateRenderResources() {
    BRAudioUnit::deallocateRenderResources();
    // The kernel's stored text survives this, which lets the next allocation compile it again.
    plumber_clean(&kernel_.plumber);
    inputBus_.deallocateRenderResources();
}
