#include "platform/audiotoolbox/AUVarispeed.hpp"

#include <cmath>
#include <cstring>

AUVarispeed::AUVarispeed(const AudioComponentDescription& desc, AudioComponentInstantiationOptions options)
    : AUBuiltInEffect(desc, options, {{0, "playbackRate", "Playback Rate", 0.25f, 4, 1, AudioUnitParameterUnit::Rate}}) {}

void AUVarispeed::prepare(double sampleRate, UInt32 channels, AUAudioFrameCount) {
    shifter_.prepare(sampleRate, channels);
}

void AUVarispeed::process(const float* const* in, float* const* out, UInt32 channels, AUAudioFrameCount frames) {
    const float rate = value(0);
    if (rate == 1.0f) {
        for (UInt32 c = 0; c < channels; ++c) std::memcpy(out[c], in[c], frames * sizeof(float));
        return;
    }
    shifter_.process(in, out, channels, frames, 12.0f * std::log2(rate), 2048.0f, 512.0f);
}
