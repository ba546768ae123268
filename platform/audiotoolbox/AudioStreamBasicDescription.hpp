/*
 * Describes an audio stream as a plain value: a format code, flag bits that refine it, and sizes
 * per packet, frame and channel. Format codes pack four ASCII characters with the first in the
 * highest byte, and flags are single bits to be joined with |.
 */
#pragma once
// The platform's description of a linear or compressed audio stream, and its constants.
#include <cstdint>

using AudioFormatID = std::uint32_t;
using AudioFormatFlags = std::uint32_t;

constexpr AudioFormatID kAudioFormatLinearPCM = 0x6C70636D;   // 'lpcm'
constexpr AudioFormatID kAudioFormatMPEG4AAC = 0x61616320;    // 'aac '
constexpr AudioFormatID kAudioFormatMPEGLayer3 = 0x2E6D7033;  // '.mp3'
constexpr AudioFormatID kAudioFormatFLAC = 0x666C6163;        // 'flac'

constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
constexpr AudioFormatFlags kAudioFormatFlagIsAlignedHigh = 1u << 4;
constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;
constexpr AudioFormatFlags kAudioFormatFlagIsNonMixable = 1u << 6;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsFloat = kAudioFormatFlagIsFloat;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsBigEndian = kAudioFormatFlagIsBigEndian;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsSignedInteger = kAudioFormatFlagIsSignedInteger;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsPacked = kAudioFormatFlagIsPacked;
constexpr AudioFormatFlags kLinearPCMFormatFlagIsNonInterleaved = kAudioFormatFlagIsNonInterleaved;
// Float (1) and packed (8) give 9. The non-interleaved bit stays clear, so the channels share one
// buffer.
constexpr AudioFormatFlags kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;

struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    AudioFormatID mFormatID = 0;
    AudioFormatFlags mFormatFlags = 0;
    std::uint32_t mBytesPerPacket = 0;
    std::uint32_t mFramesPerPacket = 0;
    // Counts the bytes of one frame in one buffer: 32-bit stereo has 8 when interleaved, but 4
    // when each channel has its own buffer.
    std::uint32_t mBytesPerFrame = 0;
    std::uint32_t mChannelsPerFrame = 0;
    std::uint32_t mBitsPerChannel = 0;
    std::uint32_t mReserved = 0;

    // Compares each field, mReserved included, so two descriptions that differ in a single flag
    // are unequal.
    friend bool operator==(const AudioStreamBasicDescription&, const AudioStreamBasicDescription&) = default;
};
