#pragma once
// Sample conversion shared by the extended audio files and the asset layer. Between them audio
// travels as interleaved 64-bit float frames in -1..1. Integers map to it by n / 2^(bits-1) (and
// back with rounding and clamping), so integer samples survive any depth at least as deep
// unchanged; unsigned integers are offset by 2^(bits-1). Channel counts change as the engine's do:
// equal counts one to one, mono to every channel, N to mono as the average, otherwise channel i to
// channel i with further outputs silent.
#include <cstddef>
#include <cstdint>

#include "platform/audiotoolbox/AudioBufferList.hpp"
#include "platform/audiotoolbox/AudioStreamBasicDescription.hpp"

// Linear PCM these functions can pack: packed integers of 8, 16, 24 or 32 bits, floats of 32 or 64,
// either byte order, interleaved or not, one frame per packet, at least one channel, a positive rate.
bool ExtAudioFileIsSupportedPCM(const AudioStreamBasicDescription& format);
bool ExtAudioFileIsInterleaved(const AudioStreamBasicDescription& format);
std::uint32_t ExtAudioFileBytesPerSample(const AudioStreamBasicDescription& format);

// Frames that the buffer list holds in `format` (the smallest of its buffers); 0 when the list does
// not fit the format's buffer count.
std::size_t ExtAudioFileFramesIn(const AudioStreamBasicDescription& format, const AudioBufferList& list);

// Interleaved doubles from frames [offset, offset + frames) of the list / into it.
void ExtAudioFileUnpack(const AudioStreamBasicDescription& format, const AudioBufferList& list, std::size_t offset,
                        std::size_t frames, double* out);
void ExtAudioFilePack(const AudioStreamBasicDescription& format, const double* in, std::size_t frames,
                      AudioBufferList& list, std::size_t offset);

// Interleaved frames from `inChannels` to `outChannels` under the rules above.
void ExtAudioFileMapChannels(const double* in, std::uint32_t inChannels, double* out, std::uint32_t outChannels,
                             std::size_t frames);
