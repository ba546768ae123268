#pragma once
// Small audio files whose headers claim more frames than they hold, made for the tests of every
// reader that sizes memory by a file's length.
#include <cstddef>
#include <cstdint>
#include <string>

// A mono 16-bit 44.1 kHz FLAC of `frames` frames of a quiet sine whose stream information then
// claims `claimed` frames (at most 2^36 - 1).
void WriteFLACClaimingFrames(const std::string& path, std::size_t frames, std::uint64_t claimed);
// A mono 44.1 kHz AAC M4A of `frames` frames whose edit list, media header and sample table
// then claim about `claimed` frames (the encoder's priming aside).
void WriteM4AClaimingFrames(const std::string& path, std::size_t frames, std::uint32_t claimed);
