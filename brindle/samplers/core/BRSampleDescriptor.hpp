#pragma once
// Sample descriptions shared by the sampler node, the SFZ readers and the sampler kernel's C
// interface. Their field order and widths are fixed: they cross that C boundary as they are.
#include <cstdint>

extern "C" {

struct BRSampleDescriptor {
    int32_t noteNumber;         // root key
    float noteFrequency;        // recorded pitch, Hz
    int32_t minimumNoteNumber;  // range used by the range key map, inclusive
    int32_t maximumNoteNumber;
    int32_t minimumVelocity;    // negative = any velocity
    int32_t maximumVelocity;
    bool isLooping;
    float loopStartPoint;  // frame index, or a fraction of the end point when <= 1
    float loopEndPoint;    // likewise; 0 = the last frame
    float startPoint;      // <= 0: frame 0
    float endPoint;        // <= 0: the last frame
};

struct BRSampleDataDescriptor {
    BRSampleDescriptor sampleDescriptor;
    float sampleRate;
    bool isInterleaved;    // frames stored L R L R ...; otherwise one block per channel
    int32_t channelCount;  // 1 or 2
    int32_t sampleCount;   // frames per channel
    float* data;           // read, not kept
};

struct BRSampleFileDescriptor {
    BRSampleDescriptor sampleDescriptor;
    const char* path;  // a WavPack file
};

}  // extern "C"
