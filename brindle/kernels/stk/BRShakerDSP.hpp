#pragma once
// Shaker kernel: STK's shakers. Parameters 0 `type` (truncated, its low 8 bits kept; 0) and 1
// `amplitude` (0.5), both taken as they come; `getParameter` reads 0 for every address and there
// is no ramp-duration address. The type chooses the instrument as STK does (type mod 32; past the
// last instrument, 22, the first); a note-on with a velocity above 0 (any channel) sets the type
// to its note and the amplitude to velocity / 127, then triggers. Other MIDI messages, note-offs
// included, do nothing. Ticking and triggers are as for the tonal STK kernels.
//
// Decided here: so that no instrument is rebuilt on the render thread (STK allocates when a
// shaker changes instrument), `init` builds one STK shaker per instrument and the kernel plays the
// one its type chooses.
#include <array>
#include <atomic>

#include <stk/Shakers.h>

#include "brindle/internals/BRDSPBase.hpp"
#include "brindle/kernels/generators/BRStruckGenerator.hpp"
#include "brindle/kernels/stk/BRSTKSupport.hpp"

class BRShakerDSP : public BRDSPBase {
public:
    static constexpr int kInstruments = 23;

    void setParameter(AUParameterAddress address, float value, bool immediate) override;
    float getParameter(AUParameterAddress) override { return 0.0f; }
    void init(std::int32_t channels, double rate) override;
    void process(std::uint32_t frames, std::uint32_t offset) override;
    void trigger() override { strike_.strike(); }
    void triggerTypeAmplitude(float type, float amplitude) override;
    void handleMIDIEvent(const AUMIDIEvent& event) override;

    std::uint8_t type() const { return type_.load(std::memory_order_relaxed); }
    float amplitude() const { return amplitude_.load(std::memory_order_relaxed); }
    bool triggerPending() const { return strike_.pending(); }
    // The STK instrument a type plays.
    static int instrumentFor(std::uint8_t type);

private:
    BRStruckGenerator strike_;
    std::atomic<std::uint8_t> type_{0};
    std::atomic<float> amplitude_{0.5f};
    std::array<BRSTKPointer<stk::Shakers>, kInstruments> instruments_;
};

extern "C" BRDSPBase* createShakerDSP(int channelCount, double sampleRate);
