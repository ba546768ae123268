#pragma once
// Tremolo: the input times 1 − depth × the oscillator over a wave table (one cycle of the shape),
// sent once at creation inside the instantiation completion. The node keeps no table.
#include "brindle/effects/BRKernelNode.hpp"
#include "brindle/tables/BRTable.hpp"

class BRTremolo : public BRKernelEffect<BRTremolo> {
public:
    static constexpr const char* typeName = "Tremolo";

    BR_KERNEL_NODE_PARAMETER(frequency, Frequency, 0)
    BR_KERNEL_NODE_PARAMETER(depth, Depth, 1)

    // Without a table, a 4096-point positive sine.
    static std::shared_ptr<BRTremolo> create(const std::shared_ptr<BRNode>& input = nullptr,
                                             double frequency = defaultFrequency(), double depth = defaultDepth(),
                                             std::shared_ptr<BRTable> waveform = nullptr);

    BRTremolo(Key, double frequency, double depth, std::shared_ptr<BRTable> waveform)
        : BRKernelEffect({frequency, depth}), waveform_(std::move(waveform)) {}

protected:
    void unitAdopted() override;

private:
    std::shared_ptr<BRTable> waveform_;  // held until it is sent
};

using BRTremoloAudioUnit = BRKernelAudioUnit<BRTremolo>;
