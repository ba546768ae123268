#pragma once
// The audio unit of a kernel-backed node: its parameter tree from the node's table entry (each
// parameter then set to its initial value), its kernel from the entry's factory, processing in
// place. `rampDuration` goes to the entry's ramp-duration address on every assignment.
// `BRKernelAudioUnit<Node>` is the unit class of one node (`BRPhaserAudioUnit` and the like).
#include <optional>

#include "brindle/effects/BRKernelNodeInfo.hpp"
#include "brindle/internals/BRAudioUnitBase.hpp"

class BRKernelEffectAudioUnit : public BRAudioUnitBase {
public:
    // Throws NSError when the unit or its kernel cannot be made.
    BRKernelEffectAudioUnit(const AudioComponentDescription& componentDescription,
                            AudioComponentInstantiationOptions options, const BRKernelNodeInfo& info);

    const BRKernelNodeInfo& info() const { return info_; }
    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override;
    bool canProcessInPlace() const override { return true; }

    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);

private:
    const BRKernelNodeInfo& info_;
    double rampDuration_ = 0;
};

template <class Node>
class BRKernelAudioUnit : public BRKernelEffectAudioUnit {
public:
    BRKernelAudioUnit(const AudioComponentDescription& componentDescription,
                      AudioComponentInstantiationOptions options = 0)
        : BRKernelEffectAudioUnit(componentDescription, options, Node::Spec()) {}
};
