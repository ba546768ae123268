#pragma once
// Raw MPEG audio layer II frames made with FFmpeg's encoder, for tests that need MPEG streams
// no ordinary writer makes (one that changes its channel count or rate mid-way is two of these
// written one after the other).
#include <cstddef>
#include <string>

// About `frames` frames (rounded up to whole MPEG frames) of a 441 Hz sine at `amplitude` in
// every channel; empty when the encoder refuses the rate or channel count.
std::string MPEGLayer2Frames(int channels, int sampleRate, std::size_t frames, double amplitude = 0.25);
