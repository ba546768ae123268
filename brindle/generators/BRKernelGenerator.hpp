#pragma once
// The single-voice generators ("augn") on the kernel-node pattern: the unit is a generator unit
// (no input bus) built from the node's entry in the generator table, and the node sends its wave
// tables inside the instantiation completion, before its values are pushed. A generator node is
// made without an input; its users connect its output.
#include <memory>
#include <vector>

#include "brindle/effects/BRKernelEffectAudioUnit.hpp"
#include "brindle/effects/BRKernelNode.hpp"
#include "brindle/internals/BRGeneratorAudioUnitBase.hpp"
#include "brindle/tables/BRTable.hpp"

class BRKernelGeneratorAudioUnit : public BRGeneratorAudioUnitBase, public BRKernelNodeUnit {
public:
    // Throws NSError when the unit or its kernel cannot be made.
    BRKernelGeneratorAudioUnit(const AudioComponentDescription& componentDescription,
                               AudioComponentInstantiationOptions options, const BRKernelNodeInfo& info);

    using BRKernelNodeUnit::info;
    BRDSPBase* initDSPWithSampleRate(double sampleRate, AVAudioChannelCount channelCount) override {
        return makeKernel(sampleRate, channelCount);
    }
    bool canProcessInPlace() const override { return true; }

    // `setupWaveform:` with the table's size, then every point in order. A table of more than
    // 2147483647 points stops the program.
    void sendWaveform(const BRTable& table);
    // The same into the numbered table of a multi-table kernel.
    void sendIndividualWaveform(std::uint32_t number, const BRTable& table);
    // Kernels take the tables sent at their next allocation. A unit attached to a running
    // engine has been allocated before its tables came, so it is allocated again here, while it
    // is new and connected to nothing.
    void bindSentTables();

private:
    BRAudioUnitBase& self() override { return *this; }
};

template <class Node>
class BRKernelGeneratorUnit : public BRKernelGeneratorAudioUnit {
public:
    BRKernelGeneratorUnit(const AudioComponentDescription& componentDescription,
                          AudioComponentInstantiationOptions options = 0)
        : BRKernelGeneratorAudioUnit(componentDescription, options, Node::Spec()) {}
};

template <class Node>
using BRKernelGenerator = BRKernelEffect<Node, BRKernelGeneratorUnit<Node>>;
