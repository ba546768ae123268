#include "brindle/samplers/core/SamplerVoice.hpp"
#include "platform/audiotoolbox/FourLanes.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#define BR_INLINE inline __attribute__((always_inline))

namespace BrindleCore {


SamplerVoice::SamplerVoice() = default;

void SamplerVoice::init(double rate) {
    leaveRest();
    preparationsSkipped_ = restPending_ = 0;
    sampleRate = static_cast<float>(rate);
    leftFilter.init(rate);
    rightFilter.init(rate);
    leftJunoFilter.init(rate);
    rightJunoFilter.init(rate);
    ampEnv.init(CurvatureType::analogLike);
    filterEnv.init(CurvatureType::analogLike);
    pitchEnv.init(CurvatureType::analogLike);
    ownVibrato.waveTable.init(256);
    ownVibrato.waveTable.sinusoid(1.0f);
    ownVibrato.init(rate / 16.0, 5.0f, 256);
    vibratoFrequency_ = 5.0f;
    lowPassCutoff_ = lowPassResonance_ = -1.0;
    restartVoiceLFO = false;
    chunkGain = 0.0f;
    ampGain = ampTarget = ampStep = 0.0f;
    ampStepsLeft = ampDone = 0;
    chunkLeft_ = 0;
}

double SamplerVoice::incrementFor(const SampleBuffer* b, float frequency) const {
    if (!b) return 1.0;
    return (b->sampleRate / sampleRate) * (frequency / b->noteFrequency);
}

void SamplerVoice::setupBuffer(SampleBuffer* buffer, float frequency) {
    leaveRest();
    currentBuffer = buffer;
    prefetchDue_ = -1.0;  // nothing of it asked for
    reader.position = buffer ? buffer->startPoint : 0.0;
    reader.anchorStep = std::nan("");  // the next read starts afresh from the start point
    reader.increment = incrementFor(buffer, frequency);
    reader.pitchRatio = 1.0;
    lastSemitones_ = std::nanf("");  // the next chunk computes the ratio afresh
    reader.loopEnabled = buffer && buffer->isLooping;
}

void SamplerVoice::setupGlide(float newFrequency) {
    leaveRest();
    if (!(glideRate() > 0.0f) || !(currentFrequency > 0.0f) || !(newFrequency > 0.0f) ||
        currentFrequency == newFrequency)
        return;
    glideOffset = -12.0f * std::log2(newFrequency / currentFrequency);
    if (std::fabs(glideOffset) < 0.01f) glideOffset = 0.0f;
}

void SamplerVoice::setFilterRate(bool junoFilter) {
    leaveRest();
    if (junoFilter) {
        leftJunoFilter.sampleRate = rightJunoFilter.sampleRate = sampleRate;
    } else {
        if (leftFilter.sampleRate != sampleRate) lowPassCutoff_ = -1.0;
        leftFilter.sampleRate = rightFilter.sampleRate = sampleRate;
    }
}

void SamplerVoice::restartLFOIfAsked() {
    catchUpRest();
    if (restartVoiceLFO || !lfoStarted) {
        ownVibrato.restart();
        lfoStarted = true;
    }
}

void SamplerVoice::start(unsigned note, float rate, float frequency, float volume, SampleBuffer* buffer,
                         bool legato, bool /*glideOn*/, bool junoFilter) {
    sampleRate = rate;
    setupBuffer(buffer, frequency);
    noteGain = volume;
    ampEnv.start();
    ampGain = ampTarget = ampStep = 0.0f;
    ampStepsLeft = ampDone = 0;
    chunkLeft_ = 0;
    switchPending_ = false;
    setFilterRate(junoFilter);
    // A free voice may have been cut off mid-sound; its filters must not ring into the new note.
    leftFilter.section.clear();
    rightFilter.section.clear();
    leftJunoFilter.first.clear();
    leftJunoFilter.second.clear();
    rightJunoFilter.first.clear();
    rightJunoFilter.second.clear();
    filterEnv.start();
    pitchEnv.start();
    vibratoOffset = glideOffset = pitchEnvOffset = 0.0f;
    if (!legato) setupGlide(frequency);
    currentFrequency = frequency;
    noteNumber = static_cast<int>(note);
    restartLFOIfAsked();
}

void SamplerVoice::restartNewNote(unsigned note, float rate, float frequency, float volume,
                                  SampleBuffer* buffer, bool legato, bool glideOn, bool junoFilter) {
    sampleRate = rate;
    setFilterRate(junoFilter);
    reader.increment = incrementFor(currentBuffer, frequency);
    glideOffset = 0.0f;
    if (!legato || glideOn) setupGlide(frequency);
    pitchEnvOffset = vibratoOffset = 0.0f;
    currentFrequency = frequency;
    noteNumber = static_cast<int>(note);
    restartSameNote(volume, buffer);
}

void SamplerVoice::restartNewNoteLegato(unsigned note, float rate, float frequency, bool glideOn,
                                        bool junoFilter) {
    sampleRate = rate;
    setFilterRate(junoFilter);
    reader.increment = incrementFor(currentBuffer, frequency);
    glideOffset = 0.0f;
    if (glideOn) setupGlide(frequency);
    currentFrequency = frequency;
    noteNumber = static_cast<int>(note);
}

void SamplerVoice::restartSameNote(float volume, SampleBuffer* buffer) {
    leaveRest();
    // A restart during a fade keeps fading the sound that is heard.
    if (!ampEnv.isFading()) fadingGain = noteGain;
    pendingBuffer = buffer;
    switchPending_ = false;
    ampEnv.restart();
    noteGain = volume;
    filterEnv.restart();
    pitchEnv.restart();
    restartLFOIfAsked();
}

void SamplerVoice::release(bool loopThruRelease) {
    leaveRest();
    if (!loopThruRelease) reader.loopEnabled = false;
    ampEnv.release();
    filterEnv.release();
    pitchEnv.release();
}

void SamplerVoice::stop() {
    leaveRest();
    noteNumber = -1;
    ampEnv.reset();
    ampGain = ampTarget = ampStep = 0.0f;
    ampStepsLeft = ampDone = 0;
    chunkLeft_ = 0;
    switchPending_ = false;
    filterEnv.reset();
    pitchEnv.reset();
}

BR_INLINE void SamplerVoice::rampTo(float value, int sampleCount, float reciprocal) {
    // A ramp cut short (the sample ran out) goes on from the gain it reached.
    if (ampStepsLeft > 0) ampGain += static_cast<float>(ampDone) * ampStep;
    ampTarget = value;
    if (sampleCount >= 1 && value != ampGain) {
        ampStepsLeft = sampleCount;
        ampDone = 0;
        ampStep = (value - ampGain) * reciprocal;
    } else {
        // A steady gain needs no ramp.
        ampGain = value;
        ampStep = 0.0f;
        ampStepsLeft = ampDone = 0;
    }
}

BR_INLINE void SamplerVoice::setFilters(double cutoff, double resonance, bool junoFilter) {
    if (junoFilter) {
        leftJunoFilter.setParameters(cutoff, resonance);
        rightJunoFilter.copyParameters(leftJunoFilter);
    } else if (cutoff != lowPassCutoff_ || resonance != lowPassResonance_) {
        // The same inputs would give the same coefficients.
        lowPassCutoff_ = cutoff;
        lowPassResonance_ = resonance;
        leftFilter.setParameters(cutoff, resonance);
        rightFilter.copyParameters(leftFilter);
    }
}

// Nothing the last preparation at rest read has changed since: this one would give what it gave.
BR_INLINE bool SamplerVoice::atRest(const ChunkSettings& s) const {
    return s.serial != 0 && s.serial == restSerial_ && skipAtRest;
}

BR_INLINE bool SamplerVoice::prep(const ChunkSettings& s) {
    if (atRest(s)) {
        ++restPending_;  // the own vibrato is off at rest, and moves on
        return false;
    }
    leaveRest();
    catchUpRest();
    const int sampleCount = s.length;
    if (ampEnv.isIdle()) {
        // An envelope that ended at once (no release time) still ramps out over one chunk.
        if (ampGain == 0.0f) return true;
        rampTo(0.0f, sampleCount, s.frameReciprocal);
        return false;
    }

    if (ampEnv.isFading()) {
        chunkGain = fadingGain * s.masterVolume;
        rampTo(ampEnv.getValue(), sampleCount, s.frameReciprocal);
        if (!ampEnv.isFading()) switchPending_ = true;
    } else {
        if (switchPending_) {
            switchPending_ = false;
            setupBuffer(pendingBuffer, currentFrequency);
        }
        chunkGain = noteGain * s.masterVolume;
        rampTo(ampEnv.getValue(), sampleCount, s.frameReciprocal);
    }

    if (s.glideRate > 0.0f && glideOffset != 0.0f) {
        if (glideOffset > 0.0f)
            glideOffset = std::max(0.0f, glideOffset - s.glideStep);
        else
            glideOffset = std::min(0.0f, glideOffset + s.glideStep);
    }

    // Envelopes and the vibrato's phase move on even while unused, so a depth set later finds
    // them where they would be. An envelope that holds its level before its step (the amplitude
    // one after it, at the gain it set) stays there: later steps change nothing.
    const bool ampHeld = ampEnv.holding() && static_cast<float>(ampEnv.currentLevel()) == ampGain;
    const bool pitchHeld = pitchEnv.holding();
    const float pitchLevel = pitchEnv.getValue();
    pitchEnvOffset = s.pitchADSRSemitones != 0.0f ? pitchLevel * s.pitchADSRSemitones : 0.0f;
    if (s.voiceVibratoFrequency != vibratoFrequency_) {
        vibratoFrequency_ = s.voiceVibratoFrequency;
        ownVibrato.setFrequency(s.voiceVibratoFrequency);
    }
    if (s.voiceVibratoDepth != 0.0f) {
        vibratoOffset = ownVibrato.getSample() * s.voiceVibratoDepth;
    } else {
        ownVibrato.advance();
        vibratoOffset = 0.0f;
    }

    const float semitones = glideOffset + s.pitchOffset + pitchEnvOffset + vibratoOffset;
    if (semitones != lastSemitones_) {
        lastSemitones_ = semitones;
        reader.pitchRatio = std::exp2(semitones / 12.0f);
    }
    const float f = static_cast<float>(reader.pitchRatio) * currentFrequency;
    const float v = s.cutoffEnvelopeVelocityScaling;
    const float velocityFactor = (1.0f - v) + noteGain * v;

    const bool stepsFilter = s.vintage || s.cutoffMultiple >= 0.0f;
    const bool filterHeld = !stepsFilter || filterEnv.holding();
    const double junoCutoff = leftJunoFilter.lastCutoff;
    if (!s.vintage) {
        if (s.cutoffMultiple < 0.0f) {
            filterActive = false;
        } else {
            filterActive = true;
            float e = filterEnv.getValue();
            float cutoff = ((f - 261.626f) * s.keyTracking + 261.626f) *
                           (1.0f + s.cutoffMultiple + e * velocityFactor * s.cutoffEnvelopeStrength);
            setFilters(cutoff, s.resonance, s.juno);
        }
    } else {
        filterActive = s.cutoffMultiple >= 0.0f;
        float e = filterEnv.getValue();
        float span = 22050.0f - s.userCutoff;
        float cutoff = s.userCutoff + span * velocityFactor * s.cutoffEnvelopeStrength * e;
        if (f > 130.81f) {
            float r = f / 130.81f;
            float p = std::max(1.0f / (12.0f - std::log2(r)), 1.0f / 24.0f);
            cutoff += span * (std::pow(r, p) - 1.0f) * s.keyTracking / 3.33f;
        }
        cutoff = std::min(cutoff, 22050.0f);
        setFilters(cutoff, s.resonance, s.juno);
    }
    // At rest the next preparations may be skipped: nothing they read moves. The Juno filter's
    // cutoff glides towards its input: only once a step leaves it where it was.
    const bool junoSettled = !stepsFilter || !s.juno || leftJunoFilter.lastCutoff == junoCutoff;
    if (ampHeld && pitchHeld && filterHeld && junoSettled && ampStepsLeft == 0 && !switchPending_ &&
        s.voiceVibratoDepth == 0.0f && (s.glideRate <= 0.0f || glideOffset == 0.0f)) {
        restSerial_ = s.serial;
        steady_.serial = 0;
    }
    return false;
}

bool SamplerVoice::prepToGetSamples(int sampleCount, float masterVolume, float pitchOffset,
                                    float cutoffMultiple, float keyTracking, float cutoffEnvelopeStrength,
                                    float cutoffEnvelopeVelocityScaling, float resonance,
                                    float pitchADSRSemitones, float voiceVibratoDepth,
                                    float voiceVibratoFrequency, float isVintageFilterADSR,
                                    float isJunoFilter, float /*isGlideOn*/, float userCutoff) {
    ChunkSettings s;
    s.frames = s.length = sampleCount;
    s.frameReciprocal = sampleCount > 0 ? 1.0f / static_cast<float>(sampleCount) : 0.0f;
    s.masterVolume = masterVolume;
    s.pitchOffset = pitchOffset;
    s.cutoffMultiple = cutoffMultiple;
    s.keyTracking = keyTracking;
    s.cutoffEnvelopeStrength = cutoffEnvelopeStrength;
    s.cutoffEnvelopeVelocityScaling = cutoffEnvelopeVelocityScaling;
    s.resonance = resonance;
    s.pitchADSRSemitones = pitchADSRSemitones;
    s.voiceVibratoDepth = voiceVibratoDepth;
    s.voiceVibratoFrequency = voiceVibratoFrequency;
    s.userCutoff = userCutoff;
    s.glideRate = glideRate();
    if (s.glideRate > 0.0f) s.glideStep = glideStepFor(sampleCount, sampleRate, s.glideRate);
    s.vintage = isVintageFilterADSR != 0.0f;
    s.juno = isJunoFilter != 0.0f;
    return prep(s);
}

BR_INLINE SamplerVoice::ChunkRecord SamplerVoice::record(bool junoFilter) const {
    ChunkRecord r{};
    if (!filterActive) return r;
    r.filter = junoFilter ? FilterMode::juno : FilterMode::lowPass;
    const BiquadSection& c = junoFilter ? leftJunoFilter.first : leftFilter.section;
    r.coefficients = {c.a0, c.a1, c.a2, c.b1, c.b2};
    return r;
}

namespace {

// The vector helpers are always inlined, so no vector crosses a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

using f8 = float __attribute__((vector_size(32)));
using f4 = float __attribute__((vector_size(16)));
using d4 = double __attribute__((vector_size(32)));
using d2 = double __attribute__((vector_size(16)));
using i4 = std::int32_t __attribute__((vector_size(16)));
using i8 = std::int32_t __attribute__((vector_size(32)));

using u4 = std::uint64_t __attribute__((vector_size(32)));
using u2 = std::uint64_t __attribute__((vector_size(16)));

BR_INLINE std::uint64_t pair(const float* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Unaligned vector loads and stores.
template <class V>
BR_INLINE V loadVector(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
BR_INLINE void storeVector(float* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
BR_INLINE f8 load8(const float* p) { return loadVector<f8>(p); }
BR_INLINE void store8(float* p, f8 v) { storeVector(p, v); }
BR_INLINE f4 load4(const float* p) { return loadVector<f4>(p); }
BR_INLINE void store4(float* p, f4 v) { storeVector(p, v); }

// Four floats or integers as four doubles in one instruction (see four_lanes::widen).
template <class V>
BR_INLINE d4 widen4(V v) {
    d4 d;
    four_lanes::widen(d, v);
    return d;
}
BR_INLINE f4 narrow4(d4 v) { return __builtin_convertvector(v, f4); }

// Frames that can be read from pos on without reaching the loop end, the end point or the last
// frame of data, with a margin for the rounding of the steps.
BR_INLINE int uncheckedRun(double pos, double step, int remaining, const SampleBuffer& b, bool wraps) {
    if (!b.samples || b.sampleCount < 2 || !(pos >= 0.0)) return 0;
    double bound = std::min<double>(b.endPoint, b.sampleCount - 1);
    if (wraps) bound = std::min<double>(bound, b.loopEndPoint);
    if (!(pos < bound)) return 0;
    if (step == 0.0) return remaining;
    if (!(step > 0.0)) return 0;
    // Most chunks end far from any boundary: no division for them.
    if (pos + (remaining + 1) * step < bound) return remaining;
    double run = (bound - pos) / step - 1.0;
    if (run >= remaining) return remaining;
    return run >= 1.0 ? static_cast<int>(run) : 0;
}

// The gain of frame k of a read whose ramp of `steps` steps has passed `done` of them: the ramp
// moves one step per frame from its start, then holds; a read split anywhere gives the same gains.
struct GainRamp {
    float base, start, step, steps, done;
    BR_INLINE float at(int k) const {
        return base * (start + std::min(done + static_cast<float>(k + 1), steps) * step);
    }
    BR_INLINE f4 at4(int k) const {
        f4 n = (done + static_cast<float>(k + 1)) + f4{0, 1, 2, 3};
        n = n < steps ? n : steps;
        return base * (start + n * step);
    }
    BR_INLINE f8 at8(int k) const {
        f8 n = (done + static_cast<float>(k + 1)) + f8{0, 1, 2, 3, 4, 5, 6, 7};
        n = n < steps ? n : steps;
        return base * (start + n * step);
    }
};

// A gain that holds: what a GainRamp without steps gives for every frame.
struct FlatGain {
    float value;
    BR_INLINE float at(int) const { return value; }
    BR_INLINE f4 at4(int) const { return f4{} + value; }
    BR_INLINE f8 at8(int) const { return f8{} + value; }
};

// The voice's gain ramp as it stands, from the next frame read on.
BR_INLINE GainRamp gainOf(const SamplerVoice& v) {
    return {v.chunkGain, v.ampGain, v.ampStep, static_cast<float>(v.ampDone + v.ampStepsLeft),
            static_cast<float>(v.ampDone)};
}

// How a run finds the two neighbours of its frames, eight frames at a time.
enum class Reach : std::uint8_t {
    scattered,  // one 64-bit load per frame
    near8,      // steps of at most one frame: the eight frames lie in nine values from the first
    near16,     // steps of at most two frames: seventeen values
};

template <bool Accumulate>
BR_INLINE void put8(float* p, f8 v) {
    store8(p, Accumulate ? load8(p) + v : v);
}
template <bool Accumulate>
BR_INLINE void put1(float* p, float v) {
    *p = Accumulate ? *p + v : v;
}

// The reach a run of `count` frames from frame n of a straight read can use in the AVX2 form: the
// last group's loads reach 17 values past its first frame.
BR_INLINE Reach reachOf(double anchor, std::int64_t n, double step, int count, std::int64_t frameCount) {
    const bool near = count >= 8 && step <= 2.0 &&
                      static_cast<std::int64_t>(anchor + (static_cast<double>(n) + (count - 8)) * step) + 17 <= frameCount;
    return !near ? Reach::scattered : step <= 1.0 ? Reach::near8 : Reach::near16;
}

// Reads `count` frames from frame `n` of a straight read from `anchor` on, all of them inside the
// data: frame n + j is at anchor + (n + j) steps, whatever runs the read is cut into, so a render
// split anywhere reads the same positions; as a 32-bit index relative to the run's first frame,
// so no frame waits for the one before.
// With Wide (the AVX2 form), a short step reads each group of frames with two or four contiguous
// loads and a permute instead of sixteen scattered ones, as `reach` allows (see reachOf).
// Accumulate adds into the output instead of writing it.
template <bool Stereo, bool Wide, bool Accumulate, class Gain>
BR_INLINE void interpolateRun(const float* dl, const float* dr, double anchor, std::int64_t n, double step,
                              int count, float* outL, float* outR, int k0, const Gain& gain, Reach reach) {
    const double nd = static_cast<double>(n);
    const auto base = static_cast<std::int64_t>(anchor + nd * step);
    // Exact: a position less its whole frame loses no bits.
    const double b0 = static_cast<double>(base);
    dl += base;
    dr += base;
    int j = 0;
    auto groups = [&](auto reach) __attribute__((always_inline)) {
        constexpr Reach R = decltype(reach)::value;
        for (; j + 8 <= count; j += 8) {
            const double jd = nd + j;
            const d4 lo = (anchor + (jd + d4{0, 1, 2, 3}) * step) - b0;
            const d4 hi = (anchor + (jd + d4{4, 5, 6, 7}) * step) - b0;
            const i4 il = __builtin_convertvector(lo, i4), ih = __builtin_convertvector(hi, i4);
            const f4 tl = narrow4(lo - widen4(il)), th = narrow4(hi - widen4(ih));
            const f8 t = __builtin_shufflevector(tl, th, 0, 1, 2, 3, 4, 5, 6, 7);
            const f8 g = gain.at8(k0 + j);
            auto channel = [&](const float* d) __attribute__((always_inline)) {
                f8 a, b;
                if constexpr (R == Reach::scattered) {
                    // Each frame's two neighbours are one 64-bit load.
                    const u4 lo = {pair(d + il[0]), pair(d + il[1]), pair(d + il[2]), pair(d + il[3])};
                    const u4 hi = {pair(d + ih[0]), pair(d + ih[1]), pair(d + ih[2]), pair(d + ih[3])};
                    f8 l, h;
                    std::memcpy(&l, &lo, sizeof l);
                    std::memcpy(&h, &hi, sizeof h);
                    a = __builtin_shufflevector(l, h, 0, 2, 4, 6, 8, 10, 12, 14);
                    b = __builtin_shufflevector(l, h, 1, 3, 5, 7, 9, 11, 13, 15);
                } else {
                    const std::int32_t first = il[0];
                    const i8 rel = __builtin_shufflevector(il, ih, 0, 1, 2, 3, 4, 5, 6, 7) - first;
                    const float* p = d + first;
                    // Indices taken modulo eight; GCC's one-vector shuffle is its own, and clang
                    // makes the same permute of the element form.
                    auto permute = [&](f8 v) __attribute__((always_inline)) {
#if defined(__clang__)
                        const i8 k = rel & 7;
                        return f8{v[k[0]], v[k[1]], v[k[2]], v[k[3]], v[k[4]], v[k[5]], v[k[6]], v[k[7]]};
#else
                        return __builtin_shuffle(v, rel);
#endif
                    };
                    a = permute(load8(p));
                    b = permute(load8(p + 1));
                    if constexpr (R == Reach::near16) {
                        const i8 far = rel > 7;
                        a = far ? permute(load8(p + 8)) : a;
                        b = far ? permute(load8(p + 9)) : b;
                    }
                }
                return (a + t * (b - a)) * g;
            };
            const f8 l = channel(dl);
            put8<Accumulate>(outL + j, l);
            put8<Accumulate>(outR + j, Stereo ? channel(dr) : l);
        }
    };
    // Without AVX2 eight-frame vectors are split and spilled to memory: the baseline form reads
    // four frames at a time.
    if constexpr (!Wide) {
        for (; j + 4 <= count; j += 4) {
            const double jd = nd + j;
            const d2 lo = (anchor + (jd + d2{0, 1}) * step) - b0;
            const d2 hi = (anchor + (jd + d2{2, 3}) * step) - b0;
            const std::int32_t i0 = static_cast<std::int32_t>(lo[0]), i1 = static_cast<std::int32_t>(lo[1]);
            const std::int32_t i2 = static_cast<std::int32_t>(hi[0]), i3 = static_cast<std::int32_t>(hi[1]);
            const f4 t = {static_cast<float>(lo[0] - i0), static_cast<float>(lo[1] - i1),
                          static_cast<float>(hi[0] - i2), static_cast<float>(hi[1] - i3)};
            const f4 g = gain.at4(k0 + j);
            auto channel = [&](const float* d) __attribute__((always_inline)) {
                const u2 p01 = {pair(d + i0), pair(d + i1)}, p23 = {pair(d + i2), pair(d + i3)};
                f4 l, h;
                std::memcpy(&l, &p01, sizeof l);
                std::memcpy(&h, &p23, sizeof h);
                const f4 a = __builtin_shufflevector(l, h, 0, 2, 4, 6);
                const f4 b = __builtin_shufflevector(l, h, 1, 3, 5, 7);
                return (a + t * (b - a)) * g;
            };
            auto put4 = [](float* p, f4 v) __attribute__((always_inline)) { store4(p, Accumulate ? load4(p) + v : v); };
            const f4 l = channel(dl);
            put4(outL + j, l);
            put4(outR + j, Stereo ? channel(dr) : l);
        }
    } else {
        if (reach == Reach::near8)
            groups(std::integral_constant<Reach, Reach::near8>{});
        else if (reach == Reach::near16)
            groups(std::integral_constant<Reach, Reach::near16>{});
        else
            groups(std::integral_constant<Reach, Reach::scattered>{});
    }
    for (; j < count; ++j) {
        const double p = (anchor + (nd + j) * step) - b0;
        const auto i = static_cast<std::int32_t>(p);
        const float t = static_cast<float>(p - static_cast<double>(i));
        const float g = gain.at(k0 + j);
        const float l = (dl[i] + t * (dl[i + 1] - dl[i])) * g;
        put1<Accumulate>(outL + j, l);
        put1<Accumulate>(outR + j, Stereo ? (dr[i] + t * (dr[i + 1] - dr[i])) * g : l);
    }
}

// A steady read's run in the channel count it takes.
template <bool Wide, bool Accumulate>
BR_INLINE void steadyRun(const float* dl, const float* dr, double anchor, std::int64_t n, double step, int count,
                         float* outL, float* outR, FlatGain gain, Reach reach, bool stereo) {
    if (stereo)
        interpolateRun<true, Wide, Accumulate>(dl, dr, anchor, n, step, count, outL, outR, 0, gain, reach);
    else
        interpolateRun<false, Wide, Accumulate>(dl, dr, anchor, n, step, count, outL, outR, 0, gain, reach);
}

template <bool Accumulate>
BR_INLINE void fillZero(float* p, int n) {
    if constexpr (!Accumulate)
        for (int k = 0; k < n; ++k) p[k] = 0.0f;
}

// Reads `frames` frames of `b` from the reader's position on at `step` and `gain` into the outputs
// (added to them with Accumulate); frames after the sample runs out are zeroed (left alone with
// Accumulate). Returns the frames the sample gave; `passed` is the frames the gain ramp moved
// through. A new step, or a wrap of the loop, starts a new straight read at the position reached.
// `inside`: the caller has checked that all `frames` lie inside the data from the position on.
template <bool Stereo, bool Wide, bool Accumulate>
BR_INLINE int readSpan(const SampleBuffer& b, bool wraps, SamplerVoice::Reader& reader, double step,
                       const GainRamp& gain, int frames, float* outL, float* outR, bool& ranOut, int& passed,
                       bool inside) {
    const float* dataL = b.samples.get();
    const std::int64_t count = b.sampleCount;
    const float* dataR = Stereo ? dataL + count : dataL;
    const double endPoint = b.endPoint;
    const double loopStart = b.loopStartPoint, loopEnd = b.loopEndPoint;

    if (step != reader.anchorStep) {
        reader.anchor = reader.position;
        reader.anchorStep = step;
        reader.since = 0;
    }
    double anchor = reader.anchor;
    std::int64_t n = reader.since;
    double pos = reader.position;
    int k = 0;
    passed = frames;
    while (k < frames) {
        const int run = inside ? frames : uncheckedRun(pos, step, frames - k, b, wraps);
        inside = false;
        if (run > 0) {
            const Reach reach = Wide ? reachOf(anchor, n, step, run, count) : Reach::scattered;
            interpolateRun<Stereo, Wide, Accumulate>(dataL, dataR, anchor, n, step, run, outL + k, outR + k, k, gain,
                                                     reach);
            n += run;
            pos = anchor + static_cast<double>(n) * step;
            k += run;
            if (k >= frames) break;
        }

        // One frame near a boundary, with every check.
        if (!(pos >= 0.0 && pos <= endPoint)) {
            ranOut = true;
            passed = k + 1;
            break;
        }
        float l = 0.0f, r = 0.0f;
        if (dataL && count > 0 && pos < static_cast<double>(count)) {
            const float g = gain.at(k);
            const auto i = static_cast<std::int64_t>(pos);
            const float t = static_cast<float>(pos - static_cast<double>(i));
            const bool next = i + 1 < count;
            const float nl = next ? dataL[i + 1] : 0.0f;
            l = (dataL[i] + t * (nl - dataL[i])) * g;
            if (Stereo) {
                const float nr = next ? dataR[i + 1] : 0.0f;
                r = (dataR[i] + t * (nr - dataR[i])) * g;
            }
        }
        pos = anchor + static_cast<double>(++n) * step;
        if (wraps && pos > loopEnd) {
            pos = pos - loopEnd + loopStart;
            // A loop shorter than one step wraps as often as it takes.
            const double length = loopEnd - loopStart;
            if (pos > loopEnd && length > 0.0) pos = loopStart + std::fmod(pos - loopStart, length);
            anchor = pos;
            n = 0;
        }
        put1<Accumulate>(outL + k, l);
        put1<Accumulate>(outR + k, Stereo ? r : l);
        ++k;
    }
    fillZero<Accumulate>(outL + k, frames - k);
    fillZero<Accumulate>(outR + k, frames - k);
    reader.position = pos;
    reader.anchor = anchor;
    reader.since = n;
    return k;
}

// readSpan for the buffer's channel count.
template <bool Wide, bool Accumulate>
BR_INLINE int readFrames(const SampleBuffer& b, bool wraps, SamplerVoice::Reader& reader, double step,
                         const GainRamp& gain, int frames, float* outL, float* outR, bool& ranOut, int& passed,
                         bool inside = false) {
    return b.channelCount > 1
               ? readSpan<true, Wide, Accumulate>(b, wraps, reader, step, gain, frames, outL, outR, ranOut, passed, inside)
               : readSpan<false, Wide, Accumulate>(b, wraps, reader, step, gain, frames, outL, outR, ranOut, passed, inside);
}

// A filter history smaller than this is silence; flushing it keeps a decayed filter out of
// subnormal numbers whatever the caller's floating-point mode.
template <class V>
BR_INLINE V flushTiny(V v) {
    const V magnitude = v < 0.0 ? -v : v;
    return magnitude < 1e-30 ? V{} : v;
}

// The filter history of a run of chunks, one lane per channel of a voice: the left and right
// sections of one voice (d2), or of two voices side by side (d4), held in registers across the run.
template <class V, int N>
struct FilterLanes {
    BiquadSection* first[N];
    BiquadSection* second[N];  // the Juno filter's second sections
    V x1, x2, y1, y2, u1{}, v1{}, v2{};

    BR_INLINE static V gather(BiquadSection* const (&s)[N], double BiquadSection::*m) {
        V v;
        for (int i = 0; i < N; ++i) v[i] = s[i]->*m;
        return v;
    }
    BR_INLINE static void scatter(BiquadSection* const (&s)[N], double BiquadSection::*m, V v) {
        v = flushTiny(v);
        for (int i = 0; i < N; ++i) s[i]->*m = v[i];
    }
    // A section's history x1, x2, y1, y2 lies side by side: one load or store each, turned into
    // (or from) one vector per history value with shuffles.
    static_assert(offsetof(BiquadSection, x2) == offsetof(BiquadSection, x1) + sizeof(double) &&
                  offsetof(BiquadSection, y1) == offsetof(BiquadSection, x1) + 2 * sizeof(double) &&
                  offsetof(BiquadSection, y2) == offsetof(BiquadSection, x1) + 3 * sizeof(double));
    BR_INLINE static d4 history(const BiquadSection* s) {
        d4 v;
        std::memcpy(&v, &s->x1, sizeof v);
        return v;
    }
    BR_INLINE static void setHistory(BiquadSection* s, d4 v) { std::memcpy(&s->x1, &v, sizeof v); }
    BR_INLINE void load(bool juno) {
        static_assert(N == 2 || N == 4);
        const d4 s0 = history(first[0]), s1 = history(first[1]);
        const d4 t0 = __builtin_shufflevector(s0, s1, 0, 4, 2, 6), t1 = __builtin_shufflevector(s0, s1, 1, 5, 3, 7);
        if constexpr (N == 2) {
            x1 = __builtin_shufflevector(t0, t0, 0, 1), y1 = __builtin_shufflevector(t0, t0, 2, 3);
            x2 = __builtin_shufflevector(t1, t1, 0, 1), y2 = __builtin_shufflevector(t1, t1, 2, 3);
        } else {
            const d4 s2 = history(first[2]), s3 = history(first[3]);
            const d4 t2 = __builtin_shufflevector(s2, s3, 0, 4, 2, 6), t3 = __builtin_shufflevector(s2, s3, 1, 5, 3, 7);
            x1 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5), y1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
            x2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5), y2 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
        }
        // The second sections' lines are read only when used: on short calls every line a voice
        // touches comes from beyond the first-level cache.
        if (juno) {
            u1 = gather(second, &BiquadSection::x1), v1 = gather(second, &BiquadSection::y1);
            v2 = gather(second, &BiquadSection::y2);
        }
    }
    BR_INLINE void store(bool juno) const {
        const V a = flushTiny(x1), b = flushTiny(x2), c = flushTiny(y1), d = flushTiny(y2);
        if constexpr (N == 2) {
            const d4 t0 = __builtin_shufflevector(a, c, 0, 1, 2, 3), t1 = __builtin_shufflevector(b, d, 0, 1, 2, 3);
            setHistory(first[0], __builtin_shufflevector(t0, t1, 0, 4, 2, 6));
            setHistory(first[1], __builtin_shufflevector(t0, t1, 1, 5, 3, 7));
        } else {
            const d4 t0 = __builtin_shufflevector(a, c, 0, 1, 4, 5), t2 = __builtin_shufflevector(a, c, 2, 3, 6, 7);
            const d4 t1 = __builtin_shufflevector(b, d, 0, 1, 4, 5), t3 = __builtin_shufflevector(b, d, 2, 3, 6, 7);
            setHistory(first[0], __builtin_shufflevector(t0, t1, 0, 4, 2, 6));
            setHistory(first[1], __builtin_shufflevector(t0, t1, 1, 5, 3, 7));
            setHistory(first[2], __builtin_shufflevector(t2, t3, 0, 4, 2, 6));
            setHistory(first[3], __builtin_shufflevector(t2, t3, 1, 5, 3, 7));
        }
        if (juno) {
            scatter(second, &BiquadSection::x1, u1), scatter(second, &BiquadSection::y1, v1);
            scatter(second, &BiquadSection::y2, v2);
        }
    }

    // A chunk's coefficients, lane by lane: `voice[i]`'s for the two lanes of voice i. Built whole,
    // not lane by lane, so the loop's first load of them need not wait on four small stores.
    template <class C>
    BR_INLINE static void coefficients(const C* const (&voice)[N / 2], V (&k)[5]) {
        static_assert(N == 2 || N == 4);
        auto of = [&](double C::*m) __attribute__((always_inline)) {
            if constexpr (N == 2)
                return V{voice[0]->*m, voice[0]->*m};
            else
                return V{voice[0]->*m, voice[0]->*m, voice[1]->*m, voice[1]->*m};
        };
        k[0] = of(&C::a0), k[1] = of(&C::a1), k[2] = of(&C::a2), k[3] = of(&C::b1), k[4] = of(&C::b2);
    }

    // Frames [from, to) of one chunk with coefficients `k`, each lane's input from `in(i)` and
    // its output to `out(i, y)`. Every lane computes exactly what it would alone.
    template <bool Juno, class In, class Out>
    BR_INLINE void run(const V (&k)[5], int from, int to, In in, Out out) {
        for (int i = from; i < to; ++i) out(i, step<Juno>(k, in(i)));
    }
    // One frame.
    template <bool Juno>
    BR_INLINE V step(const V (&k)[5], V x) {
        const V a0 = k[0], a1 = k[1], a2 = k[2], b1 = k[3], b2 = k[4];
        // Only b1 * y1 waits for the previous output.
        const V y = (a0 * x + a1 * x1 + a2 * x2 - b2 * y2) - b1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        if constexpr (!Juno) return y;
        // The second section has no term for the input two samples back.
        const V w = (a0 * y + a1 * u1 - b2 * v2) - b1 * v1;
        u1 = y;
        v2 = v1;
        v1 = w;
        return w;
    }
};

// Four vectors, each four frames of one channel, become four vectors, each one frame of the four
// (and back). In double precision: each channel's frames widen in one step, and the shuffles
// stay within and across the halves of a register.
BR_INLINE void transpose4(d4& a, d4& b, d4& c, d4& d) {
    const d4 t0 = __builtin_shufflevector(a, b, 0, 4, 2, 6), t1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const d4 t2 = __builtin_shufflevector(c, d, 0, 4, 2, 6), t3 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    c = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Four frames of a left and a right channel as four (left, right) pairs, in 128-bit steps only.
BR_INLINE void framePairs(f4 l, f4 r, d2 (&x)[4]) {
    const f4 lo = __builtin_shufflevector(l, r, 0, 4, 1, 5), hi = __builtin_shufflevector(l, r, 2, 6, 3, 7);
    x[0] = __builtin_convertvector(__builtin_shufflevector(lo, lo, 0, 1), d2);
    x[1] = __builtin_convertvector(__builtin_shufflevector(lo, lo, 2, 3), d2);
    x[2] = __builtin_convertvector(__builtin_shufflevector(hi, hi, 0, 1), d2);
    x[3] = __builtin_convertvector(__builtin_shufflevector(hi, hi, 2, 3), d2);
}
// And back: four (left, right) pairs as four frames of each channel.
BR_INLINE void channelsOf(const d2 (&y)[4], f4& l, f4& r) {
    using f2 = float __attribute__((vector_size(8)));
    const f2 y0 = __builtin_convertvector(y[0], f2), y1 = __builtin_convertvector(y[1], f2);
    const f2 y2 = __builtin_convertvector(y[2], f2), y3 = __builtin_convertvector(y[3], f2);
    const f4 lo = __builtin_shufflevector(y0, y1, 0, 1, 2, 3), hi = __builtin_shufflevector(y2, y3, 0, 1, 2, 3);
    l = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
    r = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
}
}  // namespace

BR_INLINE void SamplerVoice::advanceRamp(int passed, int steps) {
    if (steps < 1) return;
    const int used = std::min(passed, steps);
    if (used == steps) {
        ampGain = ampTarget;
        ampStepsLeft = ampDone = 0;
    } else {
        // The ramp's start stays; the next read goes on from `ampDone` steps into it.
        ampDone += used;
        ampStepsLeft = steps - used;
    }
}

bool SamplerVoice::setUpSteady(bool wide) {
    if (!currentBuffer || !currentBuffer->samples) return false;
    const SampleBuffer& b = *currentBuffer;
    const double step = reader.increment * reader.pitchRatio;
    if (!(step > 0.0)) return false;  // a still read takes the usual path
    if (step != reader.anchorStep) {
        reader.anchor = reader.position;
        reader.anchorStep = step;
        reader.since = 0;
    }
    int inside = uncheckedRun(reader.position, step, 1 << 20, b, b.isLooping && reader.loopEnabled) - 1;
    if (inside < 1) return false;
    auto reach = Reach::scattered;
    if (wide && step <= 2.0) {
        // Frames whose group's loads stay inside the data, with a value to spare for the rounding.
        const double near = (static_cast<double>(b.sampleCount) - 18.0 - reader.position) / step;
        if (near >= 8.0) {
            reach = step <= 1.0 ? Reach::near8 : Reach::near16;
            inside = static_cast<int>(std::min<double>(inside, near));
        }
    }
    const float* data = b.samples.get();
    steady_.left = data;
    steady_.right = b.channelCount > 1 ? data + b.sampleCount : data;
    steady_.until = reader.since + inside;
    // At rest the gain holds: the ramp's value at any frame, as GainRamp computes it.
    steady_.gain = chunkGain * (ampGain + 0.0f * ampStep);
    steady_.reach = static_cast<std::uint8_t>(reach);
    steady_.direct = !filterActive;
    steady_.serial = restSerial_;
    return true;
}

int SamplerVoice::readChunk(int frames, float* left, float* right, bool& ranOut) {
    if (!currentBuffer) {
        ranOut = true;
        fillZero<false>(left, frames);
        fillZero<false>(right, frames);
        return 0;
    }
    steady_.serial = 0;
    const SampleBuffer& b = *currentBuffer;
    const int steps = ampStepsLeft;
    const GainRamp gain = gainOf(*this);
    const bool wraps = b.isLooping && reader.loopEnabled;
    const double step = reader.increment * reader.pitchRatio;
    int passed = 0;
    const int k = readFrames<false, false>(b, wraps, reader, step, gain, frames, left, right, ranOut, passed);
    advanceRamp(passed, steps);
    return k;
}

BR_INLINE void SamplerVoice::lanes(BiquadSection*& first, BiquadSection*& firstRight, BiquadSection*& second,
                                   BiquadSection*& secondRight, bool juno) {
    first = juno ? &leftJunoFilter.first : &leftFilter.section;
    firstRight = juno ? &rightJunoFilter.first : &rightFilter.section;
    second = &leftJunoFilter.second;
    secondRight = &rightJunoFilter.second;
}

// Both channels side by side in one register pair; the coefficients change per chunk, the state
// stays in registers across the block, unrounded.
BR_INLINE void SamplerVoice::filter(const ChunkRecord* chunks, int count, float* l, float* r) {
    for (int c = 0; c < count;) {
        const FilterMode mode = chunks[c].filter;
        int end = c + 1;
        while (end < count && chunks[end].filter == mode) ++end;
        if (mode == FilterMode::none) {
            c = end;
            continue;
        }
        const bool juno = mode == FilterMode::juno;
        FilterLanes<d2, 2> f;
        lanes(f.first[0], f.first[1], f.second[0], f.second[1], juno);
        f.load(juno);
        auto in = [&](int i) __attribute__((always_inline)) { return d2{l[i], r[i]}; };
        auto out = [&](int i, d2 y) __attribute__((always_inline)) {
            l[i] = static_cast<float>(y[0]);
            r[i] = static_cast<float>(y[1]);
        };
        // Four frames at a time: the channels are read and written as vectors.
        auto run = [&](auto junoForm, const d2(&kk)[5], int i, int to) __attribute__((always_inline)) {
            constexpr bool Juno = decltype(junoForm)::value;
            for (; i + 4 <= to; i += 4) {
                d2 x[4], y[4];
                framePairs(load4(l + i), load4(r + i), x);
#pragma GCC unroll 4
                for (int j = 0; j < 4; ++j) y[j] = f.template step<Juno>(kk, x[j]);
                f4 yl, yr;
                channelsOf(y, yl, yr);
                store4(l + i, yl);
                store4(r + i, yr);
            }
            f.template run<Juno>(kk, i, to, in, out);
        };
        for (; c < end; ++c) {
            d2 kk[5];
            f.coefficients({&chunks[c].coefficients}, kk);
            const int from = chunks[c].at, to = chunks[c].at + chunks[c].emitted;
            if (juno)
                run(std::true_type{}, kk, from, to);
            else
                run(std::false_type{}, kk, from, to);
        }
        f.store(juno);
    }
}

namespace {

BR_INLINE void addInto(float* out, const float* in, int n) {
    int k = 0;
    for (; k + 8 <= n; k += 8) store8(out + k, load8(out + k) + load8(in + k));
    for (; k < n; ++k) out[k] += in[k];
}

}  // namespace

bool SamplerVoice::getSamples(int sampleCount, float* left, float* right, bool junoFilter) {
    if (sampleCount < 1) return false;
    constexpr int capacity = maxChunks * chunkSize;
    alignas(32) float buffer[2][capacity];
    ChunkRecord r = record(junoFilter);
    bool ranOut = false;
    for (int at = 0; at < sampleCount && !ranOut; at += capacity) {
        r.frames = std::min(capacity, sampleCount - at);
        r.emitted = readChunk(r.frames, buffer[0], buffer[1], ranOut);
        filter(&r, 1, buffer[0], buffer[1]);
        // Frames after the sample ran out are left as they were.
        addInto(left + at, buffer[0], r.emitted);
        addInto(right + at, buffer[1], r.emitted);
    }
    return ranOut;
}

BR_INLINE SamplerVoice::Shape SamplerVoice::shapeOf(const ChunkSettings* chunks, int count) {
    Shape shape;
    count = std::min(count, maxChunks);
    if (count < 1) return shape;
    shape.serial = chunks[0].serial;
    // Only a chunk's first piece reaches from its start to its end; a voice in step with the
    // chunks has the rest of the first one left. From there, as a voice's reads count.
    shape.leftBefore = chunks[0].length == chunkSize ? 0 : chunks[0].length;
    int left = shape.leftBefore;
    for (int c = 0; c < count; ++c) {
        shape.total += chunks[c].frames;
        if (chunks[c].serial != shape.serial) shape.serial = 0;
        if (left <= 0) {
            ++shape.starts;
            left = chunks[c].length;
        }
        left -= chunks[c].frames;
    }
    shape.leftAfter = left;
    // Serials count up from one: no voice rests at the largest.
    if (shape.serial == 0 || !skipAtRest) shape.serial = ~std::uint64_t{0};
    return shape;
}

// A voice at rest reads its calls as one steady run each, set up once: every preparation of such
// a call would be skipped and every chunk would join the run. The set-up holds while the read stays
// inside the data (a frame short of where the usual check would stop it); any other read, or a
// new rest, sets it up afresh.
template <bool Wide, bool Accumulate>
BR_INLINE void SamplerVoice::readSteady(const Shape& shape, float* left, float* right) {
    const int total = shape.total;
    chunkLeft_ = shape.leftAfter;
    restPending_ += shape.starts;
    const double step = reader.anchorStep;
    const double anchor = reader.anchor;
    const std::int64_t n = reader.since;
    steadyRun<Wide, Accumulate>(steady_.left, steady_.right, anchor, n, step, total, left, right,
                                FlatGain{steady_.gain}, static_cast<Reach>(steady_.reach), steady_.left != steady_.right);
    reader.since = n + total;
    reader.position = anchor + static_cast<double>(reader.since) * step;
}

template <bool Wide>
BR_INLINE bool SamplerVoice::readAtRest(const ChunkSettings* chunks, const Shape& shape, float* left, float* right,
                                        float* sl, float* sr, Pass& pass) {
    if (!steadyFor(shape)) {
        // A voice in step with the chunks prepares at each chunk's start, and every such
        // preparation would be skipped.
        if (restSerial_ != shape.serial || chunkLeft_ != shape.leftBefore || ampStepsLeft != 0 || ampDone != 0 ||
            !setUpSteady(Wide) || reader.since + shape.total > steady_.until) {
            steady_.serial = 0;
            return false;
        }
    }
    const bool direct = steady_.direct;
    ChunkRecord& r = pass.records[0];
    if (direct)
        r.filter = FilterMode::none;
    else
        r = record(chunks[0].juno);
    r.at = 0;
    r.frames = r.emitted = shape.total;
    if (direct)
        readSteady<Wide, true>(shape, left, right);
    else
        readSteady<Wide, false>(shape, sl, sr);
    pass.done = 1;
    pass.finished = false;
    pass.filtered = !direct;
    return true;
}

// Chunks without a filter are read straight into the output; filtered ones go through the chunk
// buffer. Consecutive chunks with a steady gain and step that stay inside the data are read as
// one run once the run ends: nothing a later chunk's preparation changes is read by it.
template <bool Wide>
BR_INLINE void SamplerVoice::readChunks(const ChunkSettings* chunks, int count, const Shape& shape, float* left,
                                        float* right, float* sl, float* sr, bool holdWhenRunOut, Pass& pass) {
    count = std::min(count, maxChunks);
    if (readAtRest<Wide>(chunks, shape, left, right, sl, sr, pass)) return;
    const int total = shape.total;
    ChunkRecord* records = pass.records;
    int done = 0, at = 0;
    bool finished = false;
    // The frames to read next: one chunk, or several steady ones.
    struct {
        int at = 0, frames = 0;
        int inside = 0;  // frames from `at` on known to stay inside the data; -1: the rest does not
        bool direct = false;
        double step = 0.0;
        GainRamp gain{};
    } run;
    auto fits = [&](int frames, double step) __attribute__((always_inline)) {
        const SampleBuffer& b = *currentBuffer;
        return uncheckedRun(reader.position, step, frames, b, b.isLooping && reader.loopEnabled) == frames;
    };
    // Whether a steady run of `frames` stays inside. What fits from a position at a step is every
    // length up to some bound, so a run that fits to the block's end needs no check as it grows.
    auto runFits = [&](int frames, double step) __attribute__((always_inline)) {
        if (frames <= run.inside) return true;
        if (run.inside == 0) {
            const int rest = total - run.at;
            if (rest > frames && fits(rest, step)) {
                run.inside = rest;
                return true;
            }
            run.inside = -1;
        }
        return fits(frames, step);
    };
    // Reads the run and moves the gain ramp on; answers the frames the sample gave. `inside`: the
    // run was checked to stay inside the data.
    auto flush = [&](bool& ranOut, bool inside) __attribute__((always_inline)) {
        const SampleBuffer& b = *currentBuffer;
        const bool wraps = b.isLooping && reader.loopEnabled;
        float* l = (run.direct ? left : sl) + run.at;
        float* r = (run.direct ? right : sr) + run.at;
        int passed = 0;
        const int k =
            run.direct
                ? readFrames<Wide, true>(b, wraps, reader, run.step, run.gain, run.frames, l, r, ranOut, passed, inside)
                : readFrames<Wide, false>(b, wraps, reader, run.step, run.gain, run.frames, l, r, ranOut, passed, inside);
        advanceRamp(passed, static_cast<int>(run.gain.steps - run.gain.done));
        run.frames = 0;
        return k;
    };
    auto flushSteady = [&]() __attribute__((always_inline)) {
        bool ranOut = false;
        if (run.frames > 0) flush(ranOut, true);  // a run waits only once it was checked
    };
    for (int c = 0; c < count; ++c) {
        const ChunkSettings& s = chunks[c];
        if (chunkLeft_ <= 0) {
            if (switchPending_) flushSteady();  // the preparation may move to the pending buffer
            if (prep(s)) {
                finished = true;
                break;
            }
            chunkLeft_ = s.length;
        }
        chunkLeft_ -= s.frames;
        ChunkRecord& r = records[done++];
        r = record(s.juno);
        r.at = at;
        r.frames = s.frames;
        const bool direct = r.filter == FilterMode::none;
        if (!direct) pass.filtered = true;
        bool ranOut = false;
        if (!currentBuffer) {
            flushSteady();
            if (!direct) fillZero<false>(sl + at, s.frames), fillZero<false>(sr + at, s.frames);
            r.emitted = 0;
            ranOut = true;
        } else {
            const double step = reader.increment * reader.pitchRatio;
            const bool steady = ampStepsLeft == 0;
            const bool extend = run.frames > 0 && steady && run.direct == direct && run.step == step &&
                                run.gain.base == chunkGain && run.gain.start == ampGain &&
                                runFits(run.frames + s.frames, step);
            if (!extend) {
                flushSteady();
                run.at = at;
                run.direct = direct;
                run.step = step;
                run.gain = gainOf(*this);
                run.inside = 0;
            }
            run.frames += s.frames;
            if (extend || (steady && runFits(run.frames, step)))
                r.emitted = s.frames;  // read with the run
            else
                r.emitted = flush(ranOut, false);
        }
        at += s.frames;
        // A voice held after its sample ran out renders silence until it is released.
        if (ranOut && !holdWhenRunOut) {
            finished = true;
            break;
        }
    }
    flushSteady();
    pass.done = done;
    pass.finished = finished;
}

BR_INLINE void SamplerVoice::addFiltered(const Pass& pass, float* sl, float* sr, float* left, float* right) {
    const ChunkRecord* records = pass.records;
    const int done = pass.done;
    for (int c = 0; c < done;) {
        if (records[c].filter == FilterMode::none) {
            ++c;
            continue;
        }
        const int from = records[c].at;
        int to = from + records[c].frames;
        while (++c < done && records[c].filter != FilterMode::none) to = records[c].at + records[c].frames;
        addInto(left + from, sl + from, to - from);
        addInto(right + from, sr + from, to - from);
    }
}

BR_INLINE void SamplerVoice::finishChunks(const Pass& pass, float* sl, float* sr, float* left, float* right) {
    if (!pass.filtered) return;
    filter(pass.records, pass.done, sl, sr);
    addFiltered(pass, sl, sr, left, right);
}

template <bool Wide>
BR_INLINE bool SamplerVoice::renderChunksWith(const ChunkSettings* chunks, int count, const Shape& shape, float* left,
                                              float* right, float* scratch, bool holdWhenRunOut) {
    Pass pass;
    float* sl = scratch;
    float* sr = scratch + maxChunks * chunkSize;
    readChunks<Wide>(chunks, count, shape, left, right, sl, sr, holdWhenRunOut, pass);
    finishChunks(pass, sl, sr, left, right);
    return pass.finished;
}

// Whether the two reads can be filtered side by side: the same chunks, all filtered alike, and
// every frame read.
BR_INLINE bool SamplerVoice::pairable(const Pass& a, const Pass& b) {
    if (a.done != b.done || a.done == 0) return false;
    const FilterMode mode = a.records[0].filter;
    if (mode == FilterMode::none) return false;
    for (int c = 0; c < a.done; ++c) {
        const ChunkRecord &x = a.records[c], &y = b.records[c];
        if (x.filter != mode || y.filter != mode || x.emitted != x.frames || y.emitted != y.frames) return false;
    }
    return true;
}

// GCC cannot see that every record below `done` was written by the read.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace {
// Frames [i, to) of two voices' chunk buffers `sa` and `sb` through their filters side by side,
// with coefficients `k`, added into the output in the voices' order.
template <bool Juno>
BR_INLINE void filterPairFrames(FilterLanes<d4, 4>& f, const d4 (&k)[5], int i, int to, const float* sa,
                                const float* sb, float* left, float* right) {
    constexpr int n = SamplerVoice::maxChunks * SamplerVoice::chunkSize;
    const float *la = sa, *ra = sa + n, *lb = sb, *rb = sb + n;
    // Four frames at a time, turned into frames of the four lanes and back with shuffles.
    for (; i + 4 <= to; i += 4) {
        d4 x0 = widen4(load4(la + i)), x1 = widen4(load4(ra + i)), x2 = widen4(load4(lb + i)),
           x3 = widen4(load4(rb + i));
        transpose4(x0, x1, x2, x3);
        d4 y0 = f.template step<Juno>(k, x0), y1 = f.template step<Juno>(k, x1);
        d4 y2 = f.template step<Juno>(k, x2), y3 = f.template step<Juno>(k, x3);
        transpose4(y0, y1, y2, y3);
        const f4 l0 = narrow4(y0), r0 = narrow4(y1), l1 = narrow4(y2), r1 = narrow4(y3);
        store4(left + i, (load4(left + i) + l0) + l1);
        store4(right + i, (load4(right + i) + r0) + r1);
    }
    auto in = [&](int i) __attribute__((always_inline)) { return widen4(f4{la[i], ra[i], lb[i], rb[i]}); };
    auto out = [&](int i, d4 y) __attribute__((always_inline)) {
        const f4 v = __builtin_convertvector(y, f4);
        left[i] = (left[i] + v[0]) + v[2];
        right[i] = (right[i] + v[1]) + v[3];
    };
    f.template run<Juno>(k, i, to, in, out);
}
}  // namespace

// Two voices' filters over the same chunks in one four-lane register set: each voice's recursion
// waits on its own previous output, so two of them side by side take the time of one. Each lane
// computes what the voice's own filter would, and the outputs are added in the voices' order.
template <bool Juno>
BR_INLINE void SamplerVoice::filterPairInto(SamplerVoice& a, SamplerVoice& b, const Pass& pa, const Pass& pb,
                                            const float* sa, const float* sb, float* left, float* right) {
    FilterLanes<d4, 4> f;
    a.lanes(f.first[0], f.first[1], f.second[0], f.second[1], Juno);
    b.lanes(f.first[2], f.first[3], f.second[2], f.second[3], Juno);
    f.load(Juno);
    for (int c = 0; c < pa.done; ++c) {
        d4 k[5];
        f.coefficients({&pa.records[c].coefficients, &pb.records[c].coefficients}, k);
        const int at = pa.records[c].at;
        filterPairFrames<Juno>(f, k, at, at + pa.records[c].frames, sa, sb, left, right);
    }
    f.store(Juno);
}

// A filtered voice at rest read into its chunk buffer and through its filter, as the full path
// would take it.
template <bool Wide>
BR_INLINE void SamplerVoice::filterSteadyInto(const Shape& shape, bool juno, float* scratch, float* left,
                                              float* right) {
    float* sl = scratch;
    float* sr = scratch + maxChunks * chunkSize;
    readSteady<Wide, false>(shape, sl, sr);
    ChunkRecord r = record(juno);
    r.at = 0;
    r.frames = r.emitted = shape.total;
    filter(&r, 1, sl, sr);
    addInto(left, sl, shape.total);
    addInto(right, sr, shape.total);
}

// Two voices at rest, read into their chunk buffers, through their filters side by side, as
// filterPairInto would take them: the coefficients hold, so they come from the filters as they stand.
template <bool Juno>
BR_INLINE void SamplerVoice::filterSteadyPairInto(SamplerVoice& a, SamplerVoice& b, const Shape& shape,
                                                  const float* sa, const float* sb, float* left, float* right) {
    FilterLanes<d4, 4> f;
    a.lanes(f.first[0], f.first[1], f.second[0], f.second[1], Juno);
    b.lanes(f.first[2], f.first[3], f.second[2], f.second[3], Juno);
    f.load(Juno);
    d4 k[5];
    f.coefficients({f.first[0], f.first[2]}, k);
    filterPairFrames<Juno>(f, k, 0, shape.total, sa, sb, left, right);
    f.store(Juno);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool SamplerVoice::renderChunksBaseline(const ChunkSettings* chunks, int count, const Shape& shape, float* left,
                                        float* right, float* scratch, bool holdWhenRunOut) {
    return renderChunksWith<false>(chunks, count, shape, left, right, scratch, holdWhenRunOut);
}

BR_INLINE void SamplerVoice::prefetch(int frames) {
    const SampleBuffer* b = currentBuffer;
    const double position = reader.position;
    // Most short calls read inside what an earlier one asked for.
    if (frames <= prefetchFrames_ && position >= prefetchFrom_ && position < prefetchDue_) return;
    if (!b || !b->samples || b->sampleCount < 1 || !(position >= 0.0)) return;
    const double count = b->sampleCount;
    const double step = reader.increment * reader.pitchRatio;
    const double need = static_cast<double>(frames) * step + 2.0;
    if (!(need >= 0.0) || !(position < count)) return;
    constexpr std::int64_t line = 64 / sizeof(float);
    auto from = static_cast<std::int64_t>(position) & ~(line - 1);
    // What this call reads and as much again, at least 64 frames more: the next calls find their
    // data asked for, and a short call seldom asks anything.
    const double further = std::max(need, 64.0 * step);
    const auto to = static_cast<std::int64_t>(std::min(position + need + further, count));
    // Going on where the last call stopped; after a jump (a loop's wrap, a new buffer) from afresh.
    if (b == prefetchedBuffer_ && prefetchedTo_ > from && prefetchedTo_ <= to + line) from = prefetchedTo_;
    const float* d = b->samples.get();
    const bool stereo = b->channelCount > 1;
    for (std::int64_t i = from; i < to; i += line) {
        __builtin_prefetch(d + i, 0, 3);
        if (stereo) __builtin_prefetch(d + b->sampleCount + i, 0, 3);
    }
    if (from < to || b != prefetchedBuffer_) prefetchedTo_ = (to + line - 1) & ~(line - 1);
    prefetchedBuffer_ = b;
    prefetchFrom_ = position;
    prefetchDue_ = static_cast<double>(prefetchedTo_) - need;
    prefetchFrames_ = frames;
}

// Asks for the data of the voices in turn.
struct SamplerVoice::Prefetcher {
    SamplerVoice* const* voices;
    int count, frames, asked = 0;
    // The next voice's.
    BR_INLINE void next() {
        if (asked < count) voices[asked++]->prefetch(frames);
    }
    // Those up to `end`.
    BR_INLINE void upTo(int end) {
        for (end = std::min(end, count); asked < end; ++asked) voices[asked]->prefetch(frames);
    }
};

// One loop over the voices in the chosen form, so a short cycle pays the form's entry once, not
// once per voice.
template <bool Wide>
BR_INLINE bool SamplerVoice::renderVoicesWith(SamplerVoice* const* voices, int count, const ChunkSettings* chunks,
                                             int chunkCount, float* left, float* right, float* scratch,
                                             bool holdWhenRunOut, bool* finished) {
    const Shape shape = shapeOf(chunks, chunkCount);
    const int frames = shape.total;
    const int step = Wide && usePairs && chunks[0].cutoffMultiple >= 0.0f ? 2 : 1;
    // The data of the voices about 128 rendered frames ahead is asked for: on a short call one
    // voice renders in less time than the memory takes to answer.
    const int ahead = std::max(step, std::min(8, 128 / std::max(frames, 1)));
    Prefetcher fetch{voices, count, frames};
    fetch.upTo(ahead);
    int k = 0;
    bool any = false;
#if defined(__x86_64__)
    if constexpr (Wide) {
        if (step == 2) {
            k = count & ~1;
            any = renderPairsAVX2(voices, k, chunks, chunkCount, shape, left, right, scratch, holdWhenRunOut, finished, fetch);
        }
    }
#endif
    fetch.upTo(k + ahead);
    // In registers: the pairs' loop has the fetcher's address.
    int asked = fetch.asked;
    for (; k < count; ++k) {
        if (asked < count) voices[asked++]->prefetch(frames);
        SamplerVoice& v = *voices[k];
        // Most voices of a short call are at rest: nothing else is read.
        if (v.steadyFor(shape)) {
            if (v.steady_.direct)
                v.readSteady<Wide, true>(shape, left, right);
            else
                v.filterSteadyInto<Wide>(shape, chunks[0].juno, scratch, left, right);
            finished[k] = false;
            continue;
        }
        // Out of line: inlined, its values crowd the loop's registers out to memory.
#if defined(__x86_64__)
        if constexpr (Wide)
            finished[k] = v.renderChunksAVX2(chunks, chunkCount, shape, left, right, scratch, holdWhenRunOut);
        else
#endif
            finished[k] = v.renderChunksBaseline(chunks, chunkCount, shape, left, right, scratch, holdWhenRunOut);
        any |= finished[k];
    }
    return any;
}

bool SamplerVoice::renderVoicesBaseline(SamplerVoice* const* voices, int count, const ChunkSettings* chunks,
                                        int chunkCount, float* left, float* right, float* scratch,
                                        bool holdWhenRunOut, bool* finished) {
    return renderVoicesWith<false>(voices, count, chunks, chunkCount, left, right, scratch, holdWhenRunOut, finished);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) bool SamplerVoice::renderChunksAVX2(const ChunkSettings* chunks, int count,
                                                                        const Shape& shape, float* left, float* right,
                                                                        float* scratch, bool holdWhenRunOut) {
    return renderChunksWith<true>(chunks, count, shape, left, right, scratch, holdWhenRunOut);
}
// An even count of voices two by two, each pair as two renderChunks calls, a then b, would render
// them, with their filters run side by side; `scratch` holds four channels. A function of its
// own: inlined into the caller too, the pair's code takes a compiler with sanitizers minutes (and
// a sanitizer build's frame would be too deep for some hosts' audio threads).
__attribute__((target("avx2,fma"), noinline)) bool SamplerVoice::renderPairsAVX2(
    SamplerVoice* const* voices, int count, const ChunkSettings* chunks, int chunkCount, const Shape& shape, float* left,
    float* right, float* scratch, bool holdWhenRunOut, bool* finished, Prefetcher& fetch) {
    constexpr int n = maxChunks * chunkSize;
    float* sa = scratch;
    float* sb = scratch + 2 * n;
    bool any = false;
    for (int k = 0; k + 2 <= count; k += 2) {
        fetch.next();
        fetch.next();
        SamplerVoice &a = *voices[k], &b = *voices[k + 1];
        // Most pairs of a short call are at rest.
        if (a.steadyFor(shape) && b.steadyFor(shape) && !a.steady_.direct && !b.steady_.direct) {
            // One read for both, so the reads' many forms are in the code once.
#pragma GCC unroll 1
            for (int i = 0; i < 2; ++i) (i ? b : a).readSteady<true, false>(shape, i ? sb : sa, (i ? sb : sa) + n);
            if (chunks[0].juno)
                filterSteadyPairInto<true>(a, b, shape, sa, sb, left, right);
            else
                filterSteadyPairInto<false>(a, b, shape, sa, sb, left, right);
            finished[k] = finished[k + 1] = false;
            continue;
        }
        // Out of line, as in the voices' loop.
        any |= renderPairAVX2(a, b, chunks, chunkCount, shape, left, right, scratch, holdWhenRunOut, finished + k);
    }
    return any;
}

// Two voices as two renderChunks calls, a then b, would render them, with their filters side by
// side where their chunks allow; true when either finished.
__attribute__((target("avx2,fma"), noinline)) bool SamplerVoice::renderPairAVX2(
    SamplerVoice& a, SamplerVoice& b, const ChunkSettings* chunks, int chunkCount, const Shape& shape, float* left,
    float* right, float* scratch, bool holdWhenRunOut, bool* finished) {
    constexpr int n = maxChunks * chunkSize;
    float* sa = scratch;
    float* sb = scratch + 2 * n;
    Pass pa, pb;
    a.readChunks<true>(chunks, chunkCount, shape, left, right, sa, sa + n, holdWhenRunOut, pa);
    b.readChunks<true>(chunks, chunkCount, shape, left, right, sb, sb + n, holdWhenRunOut, pb);
    finished[0] = pa.finished;
    finished[1] = pb.finished;
    if (pairable(pa, pb)) {
        if (pa.records[0].filter == FilterMode::juno)
            filterPairInto<true>(a, b, pa, pb, sa, sb, left, right);
        else
            filterPairInto<false>(a, b, pa, pb, sa, sb, left, right);
    } else {
        // Every chunk is filtered for both voices or for neither, so the outputs still add in order.
        a.finishChunks(pa, sa, sa + n, left, right);
        b.finishChunks(pb, sb, sb + n, left, right);
    }
    return pa.finished || pb.finished;
}

__attribute__((target("avx2,fma"))) bool SamplerVoice::renderVoicesAVX2(SamplerVoice* const* voices, int count,
                                                                        const ChunkSettings* chunks, int chunkCount,
                                                                        float* left, float* right, float* scratch,
                                                                        bool holdWhenRunOut, bool* finished) {
    return renderVoicesWith<true>(voices, count, chunks, chunkCount, left, right, scratch, holdWhenRunOut, finished);
}
#endif

bool SamplerVoice::renderVoices(SamplerVoice* const* voices, int count, const ChunkSettings* chunks, int chunkCount,
                                float* left, float* right, float* scratch, bool holdWhenRunOut, bool* finished) {
    if (count < 1) return false;
#if defined(__x86_64__)
    if (useWideKernels)
        return renderVoicesAVX2(voices, count, chunks, chunkCount, left, right, scratch, holdWhenRunOut, finished);
#endif
    return renderVoicesBaseline(voices, count, chunks, chunkCount, left, right, scratch, holdWhenRunOut, finished);
}

bool SamplerVoice::wideKernelsAvailable() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool SamplerVoice::renderChunks(const ChunkSettings* chunks, int count, float* left, float* right, float* scratch,
                                bool holdWhenRunOut) {
#if defined(__x86_64__)
    if (useWideKernels) return renderChunksAVX2(chunks, count, shapeOf(chunks, count), left, right, scratch, holdWhenRunOut);
#endif
    return renderChunksBaseline(chunks, count, shapeOf(chunks, count), left, right, scratch, holdWhenRunOut);
}

}  // namespace BrindleCore
