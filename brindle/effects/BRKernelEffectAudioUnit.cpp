/*
 * Turns a node's table entry into a working audio unit: the factory gives the kernel, the
 * parameter list gives the tree and its starting values, and the ramp duration goes to an address
 * of its own.
 */
#include "brindle/effects/BRKernelEffectAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"

void BRKernelNodeUnit::installKernelAndTree() {
    BRAudioUnitBase& unit = self();
    if (!unit.kernel()) throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
    std::vector<std::shared_ptr<AUParameterNode>> children;
    std::vector<std::shared_ptr<AUParameter>> parameters;
    for (const auto& p : info_.parameters) {
        auto parameter = AUParameterExt::parameterWithIdentifier(p.identifier, p.displayName, p.address,
                                                                 static_cast<AUValue>(p.lowerBound),
                                                                 static_cast<AUValue>(p.upperBound), p.unit, p.flags);
        parameters.push_back(parameter);
        children.push_back(parameter);
    }
    unit.setParameterTree(AUParameterTreeExt::treeWithChildren(std::move(children)));
    // Both lists were filled in the same order, so index i pairs each parameter with its own
    // default. The values follow only once the unit has its tree.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue(static_cast<AUValue>(info_.parameters[i].defaultValue));
}

BRDSPBase* BRKernelNodeUnit::makeKernel(double sampleRate, AVAudioChannelCount channelCount) const {
    return info_.factory ? info_.factory(static_cast<std::int32_t>(channelCount), sampleRate) : nullptr;
}

void BRKernelNodeUnit::setRampDuration(double seconds) {
    rampDuration_ = seconds;
    if (info_.rampDurationAddress)
        self().setParameterWithAddress(*info_.rampDurationAddress, static_cast<AUValue>(seconds));
}

BRKernelEffectAudioUnit::BRKernelEffectAudioUnit(const AudioComponentDescription& desc,
                                                 AudioComponentInstantiationOptions options,
                                                 const BRKernelNodeInfo& info)
    : BRAudioUnitBase(desc, options), BRKernelNodeUnit(info) {
    // self() is pure virtual in BRKernelNodeUnit, so these calls have to sit in this body and not
    // in that base's constructor. The kernel comes first because the second call throws without
    // one.
    createKernel();
    installKernelAndTree();
}
