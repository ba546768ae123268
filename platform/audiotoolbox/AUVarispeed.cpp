/*
 * Copies its input to its output, since the base class has already read that input at the speed
 * inputRate reports.
 */
#include "platform/audiotoolbox/AUVarispeed.hpp"

#include <cstring>

AUVarispeed::AUVarispeed(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options, {{0, "playbackRate", "Playback Rate", 0.25f, 4, 1, AudioUnitParameterUnit::Rate}}) {}

// The unit keeps no state of its own between blocks.
void AUVarispeed::prepare(double, UInt32, AUAudioFrameCount) {}

void AUVarispeed::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    // The reading at the rate has done the work.
    for (UInt32 c = 0; c < channels; ++c) std::memcpy(out[c], in[c], frames * sizeof(float));
}
