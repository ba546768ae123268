#pragma once
// The audio unit of a kernel-backed node: its parameter tree from the node's table entry (each
// parameter then set to its initial value), its kernel from the entry's factory, processing in
// place. `rampDuration` goes to the entry's ramp-duration address on every assignment.
// `BRKernelAudioUnit<Node>` is the unit class of one node (`BRPhaserAudioUnit` and the like).
#include <optional>

#include "brindle/effects/BRKernelNodeInfo.hpp"
#include "brindle/internals/BRAudioUnitBase.hpp"

// What a kernel-backed node needs of its unit beyond the unit base: the entry and the ramp
// duration. Effects and generators have different unit bases, so this stands beside them.
class BRKernelNodeUnit {
public:
    explicit BRKernelNodeUnit(const BRKernelNodeInfo& info) : info_(info) {}
    virtual ~BRKernelNodeUnit() = default;

    const BRKernelNodeInfo& info() const { return info_; }
    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);

protected:
    // Called by the unit's constructor once its kernel exists: the tree, then each initial value.
    // Throws NSError when there is no kernel.
    void installKernelAndTree();
    BRDSPBase* makeKernel(double sampleRate, AVAudioChannelCount channelCount) const;

private:
    virtual BRAudioUnitBase& self() = 0;
    const BRKernelNodeInfo& info_;
    double rampDuration_ = 0;
};

class BRKernelEffectAudioUnit : public BRAudioUnitBase, public BRKernelNodeUnit {
public:
    // Throws NSError when the unit or its kernel cannot be made.
    BRKernelEffectAudioUnit(const AudioComponentDescription& componentDescription,
                            AudioComponentInstantiationOptions options, const BRKernelNodeInfo& info);

    using BRKernelNodeUnit::info;
    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override {
        return makeKernel(sampleRate, channelCount);
    }
    bool canProcessInPlace() const override { return true; }

private:
    BRAudioUnitBase& self() override { return *this; }
};

template <class Node>
class BRKernelAudioUnit : public BRKernelEffectAudioUnit {
public:
    BRKernelAudioUnit(const AudioComponentDescription& componentDescription,
                      AudioComponentInstantiationOptions options = 0)
        : BRKernelEffectAudioUnit(componentDescription, options, Node::Spec()) {}
};
