#include "platform/avfoundation/AVAudioChannelMapping.hpp"

#include <cstring>

// The vectors below never cross a call (everything is inline), so the ABI note about passing them
// without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
// Frame counts are run-time values, which -O2 leaves scalar; so the loops work on explicit
// vectors of eight and do the frames after the last whole vector one by one. Each frame gets the
// same operations as in a plain loop (a multiply, then an add: never fused), so the result is the
// same to the bit on every processor.
using Vec = float __attribute__((vector_size(32)));
constexpr AUAudioFrameCount kWidth = sizeof(Vec) / sizeof(float);

inline Vec load(const float* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, Vec v) { std::memcpy(p, &v, sizeof v); }

inline void accumulate(float* __restrict d, const float* __restrict s, AUAudioFrameCount n, float g) {
    AUAudioFrameCount i = 0;
    for (; i + kWidth <= n; i += kWidth) store(d + i, load(d + i) + load(s + i) * g);
    for (; i < n; ++i) d[i] += s[i] * g;
}

inline void scale(float* __restrict d, const float* __restrict s, AUAudioFrameCount n, float g) {
    AUAudioFrameCount i = 0;
    for (; i + kWidth <= n; i += kWidth) store(d + i, load(s + i) * g);
    for (; i < n; ++i) d[i] = s[i] * g;
}

inline void write(float* d, const float* s, AUAudioFrameCount n, float g, bool acc) {
    if (acc) {
        accumulate(d, s, n, g);
    } else if (g == 1.0f) {
        if (d != s) std::memcpy(d, s, n * sizeof(float));
    } else if (d == s) {
        for (AUAudioFrameCount i = 0; i < n; ++i) d[i] *= g;
    } else {
        scale(d, s, n, g);
    }
}
}  // namespace

void AVAudioSilence(AudioBufferList* list, AUAudioFrameCount frames) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
        if (list->mBuffers[c].mData) std::memset(list->mBuffers[c].mData, 0, frames * sizeof(float));
}

// The mixing loops inside are the hottest code of a graph: an AVX2 form where the processor has it
// (half the loads and stores), chosen once when the program loads; aligned, as their speed moved by
// a fifth with where the linker happened to put them. ThreadSanitizer instruments the chooser, which
// runs before its runtime is ready, so its builds have only the default form.
#if defined(__SANITIZE_THREAD__)
#define BR_MIXING_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BR_MIXING_CLONES
#endif
#endif
#ifndef BR_MIXING_CLONES
#define BR_MIXING_CLONES , target_clones("avx2", "default")
#endif
__attribute__((aligned(64) BR_MIXING_CLONES)) void AVAudioChannelMap(
    const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, bool accumulate, const float* gains) {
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
