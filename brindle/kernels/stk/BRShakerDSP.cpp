/*
 * Plays whichever of its prebuilt shakers the current type selects. Parameters and MIDI notes
 * write the type and amplitude atomics, then a trigger marks a strike; the next render takes the
 * strike and reads both values once for all its frames.
 */
#include "brindle/kernels/stk/BRShakerDSP.hpp"

#include <cmath>

#include "brindle/kernels/BRKernelFactory.hpp"
#include "brindle/kernels/generators/BRGeneratorDSP.hpp"
#include "platform/foundation/NumberText.hpp"

int BRShakerDSP::instrumentFor(std::uint8_t type) {
    // 40 gives 8, while 31 is past the last instrument and gives 0.
    const int instrument = type % 32;
    return instrument < kInstruments ? instrument : 0;
}

void BRShakerDSP::setParameter(AUParameterAddress address, float value, bool) {
    if (std::isnan(value)) return;
    // The mask wraps negative values too: -1 becomes 255.
    if (address == 0) type_.store(static_cast<std::uint8_t>(saturatingInt64(std::trunc(value)) & 0xff), std::memory_order_relaxed);
    if (address == 1) amplitude_.store(value, std::memory_order_relaxed);
}

void BRShakerDSP::triggerTypeAmplitude(float type, float amplitude) {
    setParameter(0, type, false);
    setParameter(1, amplitude, false);
    trigger();
}

void BRShakerDSP::handleMIDIEvent(const AUMIDIEvent& event) {
    // Masking with 0xf0 drops the channel, so 0x93 counts as a note-on like 0x90.
    if (event.length < 3 || (event.data[0] & 0xf0) != 0x90 || event.data[2] == 0) return;
    type_.store(event.data[1], std::memory_order_relaxed);
    amplitude_.store(static_cast<float>(event.data[2] / 127.0), std::memory_order_relaxed);
    trigger();
}

void BRShakerDSP::init(std::int32_t channels, double rate) {
    BRDSPBase::init(channels, rate);
    for (auto& i : instruments_) i.reset();
    // A shaker that cannot be built leaves a null entry, and its types render silence.
    for (int t = 0; t < kInstruments; ++t) instruments_[t] = BRSTKMake<stk::Shakers>(rate, nullptr, t);
}

void BRShakerDSP::process(std::uint32_t frames, std::uint32_t offset) {
    const bool due = strike_.take();
    const std::uint32_t channels = BRGeneratorChannels(*this);
    const std::uint8_t type = type_.load(std::memory_order_relaxed);
    stk::Shakers* instrument = instruments_[instrumentFor(type)].get();
    if (!isStarted.load(std::memory_order_relaxed) || !instrument) {
        BRGeneratorSilence(*this, frames, offset, channels);
        return;
    }
    // The type doubles as a MIDI note number: 69 gives 440 Hz and 57 gives 220 Hz.
    const auto frequency = static_cast<float>(440.0 * std::pow(2.0, (static_cast<double>(type) - 69.0) / 12.0));
    const float amplitude = amplitude_.load(std::memory_order_relaxed);
    if (due) instrument->noteOn(frequency, amplitude);
    for (std::uint32_t i = offset; i < offset + frames; ++i)
        BRWriteFrame(*this, i, channels, static_cast<float>(instrument->tick(0)));
}

BRDSPBase* createShakerDSP(int channelCount, double sampleRate) {
    return BRCreateKernel<BRShakerDSP>(channelCount, sampleRate);
}
