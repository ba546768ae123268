#pragma once
// The DynaRage kernel: per channel an optional two-stage arctangent "rage" saturation, then a
// soft-knee compressor (channel 0 on the left blocks, every other channel on the right ones).
// Ratio, threshold (dB), attack and release (milliseconds, whatever unit the tree shows) and rage
// ramp per frame. With the rage stage off the saturator still runs, so its filter keeps its
// state, but the compressor gets the dry input. Stopped, it passes its input.
//
// Attack and release take the same bounds, 0.1…500, on every path, so their default of 0.1
// reaches the kernel both before and after set-up.
#include <memory>

#include "brindle/kernels/guitar/BRGuitarDSPKernel.hpp"
#include "brindle/kernels/guitar/Compressor.hpp"
#include "brindle/kernels/guitar/RageProcessor.hpp"

class BRDynaRageCompressorDSPKernel : public BRGuitarDSPKernel<5> {
public:
    enum Address : AUParameterAddress { ratioAddress, thresholdAddress, attackDurationAddress,
                                        releaseDurationAddress, rageAddress };
    static const Table kParameters;

    struct InternalData {
        std::unique_ptr<Compressor> leftCompressor, rightCompressor;
        std::unique_ptr<RageProcessor> leftRageProcessor, rightRageProcessor;
        float ratio = 1.0f;
        float threshold = 0.0f;
        float attackDuration = 0.1f;
        float releaseDuration = 0.1f;
        float rage = 0.1f;
        std::atomic<bool> rageIsOn{true};
    };

    BRDynaRageCompressorDSPKernel() : BRGuitarDSPKernel(kParameters) {}

    void setRatio(float value) { data.ratio = setImmediate(ratioAddress, value); }
    void setThreshold(float value) { data.threshold = setImmediate(thresholdAddress, value); }
    void setAttackDuration(float value) { data.attackDuration = setImmediate(attackDurationAddress, value); }
    void setReleaseDuration(float value) { data.releaseDuration = setImmediate(releaseDurationAddress, value); }
    void setRage(float value) { data.rage = setImmediate(rageAddress, value); }
    void setRageIsOn(bool on) { data.rageIsOn.store(on, std::memory_order_relaxed); }

    void process(std::uint32_t frameCount, std::uint32_t bufferOffset) override;

    InternalData data;

protected:
    void createBlocks(int sampleRate) override;
};
