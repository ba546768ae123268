#include "platform/avfoundation/AVAudioChannelMapping.hpp"

#include <atomic>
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

// Inlined into whichever form of the mapping calls them, so each is compiled for its processor.
#define BR_MAPPING_INLINE inline __attribute__((always_inline))

BR_MAPPING_INLINE Vec load(const float* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
BR_MAPPING_INLINE void store(float* p, Vec v) { std::memcpy(p, &v, sizeof v); }

BR_MAPPING_INLINE void accumulate(float* __restrict d, const float* __restrict s, AUAudioFrameCount n, float g) {
    AUAudioFrameCount i = 0;
    for (; i + kWidth <= n; i += kWidth) store(d + i, load(d + i) + load(s + i) * g);
    for (; i < n; ++i) d[i] += s[i] * g;
}

// What accumulate gives over zeros (0 + s·g, so a product of -0 comes out +0), without reading them.
BR_MAPPING_INLINE void addToZero(float* __restrict d, const float* __restrict s, AUAudioFrameCount n, float g) {
    AUAudioFrameCount i = 0;
    for (; i + kWidth <= n; i += kWidth) store(d + i, Vec{} + load(s + i) * g);
    for (; i < n; ++i) d[i] = 0.0f + s[i] * g;
}

BR_MAPPING_INLINE void scale(float* __restrict d, const float* __restrict s, AUAudioFrameCount n, float g) {
    AUAudioFrameCount i = 0;
    for (; i + kWidth <= n; i += kWidth) store(d + i, load(s + i) * g);
    for (; i < n; ++i) d[i] = s[i] * g;
}

// How a mapping treats what dst holds: replaced, added to, or known to be zeros (the mixers'
// first input, which then need not clear the output first).
enum class Into { replace, add, silence };

BR_MAPPING_INLINE void write(float* d, const float* s, AUAudioFrameCount n, float g, Into into) {
    if (into == Into::silence && d != s) {
        addToZero(d, s, n, g);
    } else if (into != Into::replace) {
        if (into == Into::silence) std::memset(d, 0, n * sizeof(float));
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

namespace {
BR_MAPPING_INLINE void mapChannels(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames,
                                   Into into, const float* gains) {
    const UInt32 in = src->mNumberBuffers, out = dst->mNumberBuffers;
    auto gain = [&](UInt32 c) { return gains ? gains[c] : 1.0f; };
    if (in == 0) {
        if (into != Into::add) AVAudioSilence(dst, frames);
        return;
    }
    if (in == 1 && out > 1) {
        const float* s = AudioBufferListChannel(src, 0);
        for (UInt32 c = 0; c < out; ++c) write(AudioBufferListChannel(dst, c), s, frames, gain(c), into);
        return;
    }
    if (out == 1 && in > 1) {
        float* d = AudioBufferListChannel(dst, 0);
        const float scale = gain(0) / static_cast<float>(in);
        write(d, AudioBufferListChannel(src, 0), frames, scale, into);
        for (UInt32 c = 1; c < in; ++c) write(d, AudioBufferListChannel(src, c), frames, scale, Into::add);
        return;
    }
    for (UInt32 c = 0; c < out; ++c) {
        float* d = AudioBufferListChannel(dst, c);
        if (c < in) write(d, AudioBufferListChannel(src, c), frames, gain(c), into);
        else if (into != Into::add) std::memset(d, 0, frames * sizeof(float));
    }
}

using MapFunction = void (*)(const AudioBufferList*, AudioBufferList*, AUAudioFrameCount, Into, const float*);

// Aligned, as their speed moved by a fifth with where the linker happened to put them.
__attribute__((aligned(64))) void mapBaseline(const AudioBufferList* src, AudioBufferList* dst,
                                              AUAudioFrameCount frames, Into into, const float* gains) {
    mapChannels(src, dst, frames, into, gains);
}

#if defined(__x86_64__)
__attribute__((aligned(64), target("avx2"))) void mapAVX2(const AudioBufferList* src, AudioBufferList* dst,
                                                          AUAudioFrameCount frames, Into into,
                                                          const float* gains) {
    mapChannels(src, dst, frames, into, gains);
}
#endif

MapFunction chosenMapping() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return mapAVX2;
#endif
    return mapBaseline;
}

// Set before any code runs, and replaced by the form chosen on the first call: no guard, no lock.
void chooseAndMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, Into into,
                  const float* gains);
constinit std::atomic<MapFunction> chosen{chooseAndMap};

void chooseAndMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, Into into,
                  const float* gains) {
    const MapFunction map = chosenMapping();
    chosen.store(map, std::memory_order_relaxed);
    map(src, dst, frames, into, gains);
}
}  // namespace

// The mixing loops are the hottest code of a graph: an AVX2 form where the processor has it (half
// the loads and stores).
void AVAudioChannelMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, bool accumulate,
                       const float* gains) {
    chosen.load(std::memory_order_relaxed)(src, dst, frames, accumulate ? Into::add : Into::replace, gains);
}

void AVAudioChannelMapOntoSilence(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames,
                                  const float* gains) {
    chosen.load(std::memory_order_relaxed)(src, dst, frames, Into::silence, gains);
}
