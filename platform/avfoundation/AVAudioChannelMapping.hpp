#pragma once
// How the engine moves audio between channel counts (connections, mixer inputs, the output and
// input nodes, taps). Decided here for the whole engine:
// - equal counts: channel i to channel i;
// - mono to N channels: the mono signal at unity gain on every channel;
// - N channels to mono: the average of the N channels (so a full-scale stereo signal stays in range);
// - any other M to N: channel i to channel i for i below both counts; further outputs are
//   silent and further inputs are dropped.
// Buffers are deinterleaved float32 (one buffer per channel).
#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/CoreAudioTypes.hpp"

// Writes (or with `accumulate`, adds) src into dst under the rules above, each output channel c
// scaled by gains[c], or where gains is null by `gain` (so one gain serves any channel count).
// Channel counts are the lists' buffer counts.
void AVAudioChannelMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, bool accumulate,
                       const float* gains = nullptr, float gain = 1.0f);

// As AVAudioSilence on dst and then AVAudioChannelMap adding src, to the bit, but without
// clearing and reading dst.
void AVAudioChannelMapOntoSilence(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames,
                                  const float* gains = nullptr, float gain = 1.0f);

// Zeroes frames of every buffer of the list.
void AVAudioSilence(AudioBufferList* list, AUAudioFrameCount frames);
