#include "brindle/effects/BRKernelEffectAudioUnit.hpp"

#include "brindle/internals/AUParameterExt.hpp"

BRKernelEffectAudioUnit::BRKernelEffectAudioUnit(const AudioComponentDescription& desc,
                                                 AudioComponentInstantiationOptions options,
                                                 const BRKernelNodeInfo& info)
    : BRAudioUnitBase(desc, options), info_(info) {
    createKernel();
    if (!kernel()) throw NSError(NSOSStatusErrorDomain, kAudioUnitErr_FailedInitialization);
    std::vector<std::shared_ptr<AUParameterNode>> children;
    std::vector<std::shared_ptr<AUParameter>> parameters;
    for (const auto& p : info_.parameters) {
        auto parameter = AUParameterExt::parameterWithIdentifier(p.identifier, p.displayName, p.address,
                                                                 static_cast<AUValue>(p.lowerBound),
                                                                 static_cast<AUValue>(p.upperBound), p.unit, p.flags);
        parameters.push_back(parameter);
        children.push_back(parameter);
    }
    setParameterTree(AUParameterTreeExt::treeWithChildren(std::move(children)));
    for (std::size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setValue(static_cast<AUValue>(info_.parameters[i].defaultValue));
}

BRDSPBase* BRKernelEffectAudioUnit::initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) {
    return info_.factory ? info_.factory(static_cast<std::int32_t>(channelCount), sampleRate) : nullptr;
}

void BRKernelEffectAudioUnit::setRampDuration(double seconds) {
    rampDuration_ = seconds;
    if (info_.rampDurationAddress) setParameterWithAddress(*info_.rampDurationAddress, static_cast<AUValue>(seconds));
}
