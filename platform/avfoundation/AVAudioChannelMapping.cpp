#include "platform/avfoundation/AVAudioChannelMapping.hpp"

#include <cstring>

namespace {
inline void write(float* __restrict d, const float* __restrict s, AUAudioFrameCount n, float g, bool acc) {
    if (acc) {
        for (AUAudioFrameCount i = 0; i < n; ++i) d[i] += s[i] * g;
    } else if (g == 1.0f) {
        if (d != s) std::memcpy(d, s, n * sizeof(float));
    } else {
        for (AUAudioFrameCount i = 0; i < n; ++i) d[i] = s[i] * g;
    }
}
}  // namespace

void AVAudioSilence(AudioBufferList* list, AUAudioFrameCount frames) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
        if (list->mBuffers[c].mData) std::memset(list->mBuffers[c].mData, 0, frames * sizeof(float));
}

void AVAudioChannelMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, bool accumulate,
                       const float* gains) {
    const UInt32 in = src->mNumberBuffers, out = dst->mNumberBuffers;
    auto gain = [&](UInt32 c) { return gains ? gains[c] : 1.0f; };
    if (in == 0) {
        if (!accumulate) AVAudioSilence(dst, frames);
        return;
    }
    if (in == 1 && out > 1) {
        const float* s = AudioBufferListChannel(src, 0);
        for (UInt32 c = 0; c < out; ++c) write(AudioBufferListChannel(dst, c), s, frames, gain(c), accumulate);
        return;
    }
    if (out == 1 && in > 1) {
        float* d = AudioBufferListChannel(dst, 0);
        const float scale = gain(0) / static_cast<float>(in);
        write(d, AudioBufferListChannel(src, 0), frames, scale, accumulate);
        for (UInt32 c = 1; c < in; ++c) write(d, AudioBufferListChannel(src, c), frames, scale, true);
        return;
    }
    for (UInt32 c = 0; c < out; ++c) {
        float* d = AudioBufferListChannel(dst, c);
        if (c < in) write(d, AudioBufferListChannel(src, c), frames, gain(c), accumulate);
        else if (!accumulate) std::memset(d, 0, frames * sizeof(float));
    }
}
