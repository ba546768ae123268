/*
 * Shifts pitch with one shifter and cancels the pitch change that reading the input at the set
 * rate causes.
 */
#include "platform/audiotoolbox/AUTimePitch.hpp"

#include <cmath>

using U = AudioUnitParameterUnit;

AUTimePitch::AUTimePitch(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options,
                      {{0, "rate", "Rate", 1.0f / 32, 32, 1, U::Rate},
                       {1, "pitch", "Pitch", -2400, 2400, 0, U::Cents},
                       {2, "overlap", "Overlap", 3, 32, 8, U::Generic}}) {}

void AUTimePitch::prepare(double sampleRate, UInt32 channels, AUAudioFrameCount) {
    shifter_.prepare(sampleRate, channels);
}

void AUTimePitch::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    const float overlap = value(2);
    // At rate 2 with 300 cents this gives 3 - 12 = -9 semitones. An overlap of 8 makes the
    // crossfade 768 samples.
    const float semitones = value(1) / 100.0f - 12.0f * std::log2(value(0));
    shifter_.process(in, out, channels, frames, semitones, 2048.0f, 1024.0f * (1.0f - 2.0f / overlap));
}
