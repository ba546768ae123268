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

template <Into M>
BR_MAPPING_INLINE void write(float* d, const float* s, AUAudioFrameCount n, float g) {
    if constexpr (M == Into::silence) {
        if (d != s) {
            addToZero(d, s, n, g);
        } else {
            std::memset(d, 0, n * sizeof(float));
            accumulate(d, s, n, g);
        }
    } else if constexpr (M == Into::add) {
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
// Each way into dst is a form of its own, so the common ones carry no test for the others.
template <Into M>
BR_MAPPING_INLINE void mapChannels(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames,
                                   const float* gains, float all) {
    const UInt32 in = src->mNumberBuffers, out = dst->mNumberBuffers;
    auto gain = [&](UInt32 c) { return gains ? gains[c] : all; };
    if (in == 0) {
        if constexpr (M != Into::add) AVAudioSilence(dst, frames);
        return;
    }
    if (in == 1 && out > 1) {
        const float* s = AudioBufferListChannel(src, 0);
        for (UInt32 c = 0; c < out; ++c) write<M>(AudioBufferListChannel(dst, c), s, frames, gain(c));
        return;
    }
    if (out == 1 && in > 1) {
        float* d = AudioBufferListChannel(dst, 0);
        const float scale = gain(0) / static_cast<float>(in);
        write<M>(d, AudioBufferListChannel(src, 0), frames, scale);
        for (UInt32 c = 1; c < in; ++c) write<Into::add>(d, AudioBufferListChannel(src, c), frames, scale);
        return;
    }
    for (UInt32 c = 0; c < out; ++c) {
        float* d = AudioBufferListChannel(dst, c);
        if (c < in) write<M>(d, AudioBufferListChannel(src, c), frames, gain(c));
        else if constexpr (M != Into::add) std::memset(d, 0, frames * sizeof(float));
    }
}

using MapFunction = void (*)(const AudioBufferList*, AudioBufferList*, AUAudioFrameCount, const float*, float);
struct Mappings {
    MapFunction replace, add, silence;
};

// Aligned, as their speed moved by a fifth with where the linker happened to put them.
template <Into M>
__attribute__((aligned(64))) void mapBaseline(const AudioBufferList* src, AudioBufferList* dst,
                                              AUAudioFrameCount frames, const float* gains, float all) {
    mapChannels<M>(src, dst, frames, gains, all);
}
constexpr Mappings kBaseline{mapBaseline<Into::replace>, mapBaseline<Into::add>, mapBaseline<Into::silence>};

#if defined(__x86_64__)
template <Into M>
__attribute__((aligned(64), target("avx2"))) void mapAVX2(const AudioBufferList* src, AudioBufferList* dst,
                                                          AUAudioFrameCount frames, const float* gains, float all) {
    mapChannels<M>(src, dst, frames, gains, all);
}
constexpr Mappings kAVX2{mapAVX2<Into::replace>, mapAVX2<Into::add>, mapAVX2<Into::silence>};
#endif

const Mappings* chosenMappings() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &kAVX2;
#endif
    return &kBaseline;
}

// Set before any code runs, and replaced by the forms chosen on the first call: no guard, no lock.
// One pointer per way, so a call loads its form directly.
template <Into M>
void chooseAndMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, const float* gains,
                  float all);
constinit std::atomic<MapFunction> chosenReplace{chooseAndMap<Into::replace>};
constinit std::atomic<MapFunction> chosenAdd{chooseAndMap<Into::add>};
constinit std::atomic<MapFunction> chosenSilence{chooseAndMap<Into::silence>};

template <Into M>
void chooseAndMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, const float* gains,
                  float all) {
    const Mappings* m = chosenMappings();
    chosenReplace.store(m->replace, std::memory_order_relaxed);
    chosenAdd.store(m->add, std::memory_order_relaxed);
    chosenSilence.store(m->silence, std::memory_order_relaxed);
    (M == Into::replace ? m->replace : M == Into::add ? m->add : m->silence)(src, dst, frames, gains, all);
}
}  // namespace

// The mixing loops are the hottest code of a graph: an AVX2 form where the processor has it (half
// the loads and stores).
void AVAudioChannelMap(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames, bool accumulate,
                       const float* gains, float gain) {
    (accumulate ? chosenAdd : chosenReplace).load(std::memory_order_relaxed)(src, dst, frames, gains, gain);
}

void AVAudioChannelMapOntoSilence(const AudioBufferList* src, AudioBufferList* dst, AUAudioFrameCount frames,
                                  const float* gains, float gain) {
    chosenSilence.load(std::memory_order_relaxed)(src, dst, frames, gains, gain);
}
