#pragma once
// The generator's program kernel: each frame writes the fourteen parameters (a raised trigger as
// 1) into registers 0 to 13, runs the program once when started and takes one value per output
// channel off the stack, channel 0 from the top. After each segment the registers are copied back
// into the parameters, a triggered one reset to 0. A new program text is compiled and initialised
// on the caller's thread and taken by the render thread at its next segment, so a render never
// waits and a bad text never replaces the playing program.
#include <atomic>
#include <string>

#include "brindle/kernels/BRBuffered.hpp"
#include "brindle/operations/BROperationKernel.hpp"

class BROperationGeneratorDSPKernel : public BROperationKernel, public BROutputBuffered {
public:
    BROperationGeneratorDSPKernel();

    void setSporth(const std::string& text);
    // Indexes outside 0 to 13 are ignored.
    void trigger(std::int32_t index);
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;

    std::atomic<std::int32_t> triggers[parameterCount];
};
