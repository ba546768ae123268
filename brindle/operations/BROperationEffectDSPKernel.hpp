#pragma once
// The effect's program kernel: each frame writes the input's first two channels into registers 14
// and 15 (a mono input only 14) and the parameters into 0 to 13, runs the program and takes one
// value per output channel off the stack, channel 0 from the top; the registers are copied back
// into the parameters after every frame. Stopped, it passes its input. The text is compiled at the
// next `init`.
#include <string>

#include "brindle/kernels/BRBuffered.hpp"
#include "brindle/operations/BROperationKernel.hpp"

class BROperationEffectDSPKernel : public BROperationKernel, public BRBuffered {
public:
    BROperationEffectDSPKernel() { started.store(true, std::memory_order_relaxed); }

    void setSporth(const std::string& text) { sporthText = text; }
    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;
};
