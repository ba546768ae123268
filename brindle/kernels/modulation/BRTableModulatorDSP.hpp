#pragma once
// Base of the kernels that modulate by a wave table read as a low-frequency oscillator (the
// tremolo and the auto-panner). Parameters: 0 frequency (10 Hz), 1 depth (1), both taken as they
// come; 2 rampDuration. The node sends the table (`setupWaveform`, then one `setWaveformValue`
// per point) before rendering; the oscillator reads the table held at the latest `init`, or a new
// one sent later. Without a table the oscillator reads 0.
#include <atomic>
#include <cstdint>
#include <vector>

#include "brindle/internals/BRSoundpipeDSPBase.hpp"
#include "brindle/kernels/BRKernelChannels.hpp"
#include "brindle/kernels/BRRampedDSP.hpp"
#include "platform/soundpipe/sp_osc.hpp"

class BRTableModulatorDSP : public BRRampedDSP<BRSoundpipeDSPBase> {
public:
    static constexpr BRKernelParameter kParameters[] = {
        BRUnboundedParameter(10.0f),  // frequency
        BRUnboundedParameter(1.0f),   // depth
    };
    static constexpr std::uint32_t kDefaultWaveformSize = 4096;

    BRTableModulatorDSP() : BRRampedDSP(kParameters) {}
    ~BRTableModulatorDSP() override;

    void init(std::int32_t channels, double rate) override;
    void deinit() override;
    void setupWaveform(std::uint32_t size) override;
    // Points at or past the table's size are ignored.
    void setWaveformValue(std::uint32_t index, float value) override;

    std::uint32_t waveformSize = kDefaultWaveformSize;

protected:
    // The largest magnitude in the oscillator's table, looked for again once the table changed
    // (render thread); infinite when a point is not finite, 0 without a table.
    float tablePeak();

    sp_ftbl* waveform = nullptr;
    sp_osc* oscillator = nullptr;

private:
    void freeRetired();
    // Tables replaced while the oscillator may still be reading them; freed at the next init or
    // deinit, never while a render could hold them.
    std::vector<sp_ftbl*> retired_;
    // Counts the table's changes (one writer, the thread that sends tables).
    std::atomic<std::uint32_t> tableChanges_{0};
    std::uint32_t peakChanges_ = 0;
    const sp_ftbl* peakTable_ = nullptr;
    float peak_ = 0.0f;
};
