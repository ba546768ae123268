#include "brindle/samplers/core/SamplerVoice.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace BrindleCore {


SamplerVoice::SamplerVoice() = default;

void SamplerVoice::init(double rate) {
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
    ampStepsLeft = 0;
}

double SamplerVoice::incrementFor(const SampleBuffer* b, float frequency) const {
    if (!b) return 1.0;
    return (b->sampleRate / sampleRate) * (frequency / b->noteFrequency);
}

void SamplerVoice::setupBuffer(SampleBuffer* buffer, float frequency) {
    currentBuffer = buffer;
    reader.position = buffer ? buffer->startPoint : 0.0;
    reader.increment = incrementFor(buffer, frequency);
    reader.pitchRatio = 1.0;
    lastSemitones_ = std::nanf("");  // the next chunk computes the ratio afresh
    reader.loopEnabled = buffer && buffer->isLooping;
}

void SamplerVoice::setupGlide(float newFrequency) {
    if (!(glideRate() > 0.0f) || !(currentFrequency > 0.0f) || !(newFrequency > 0.0f) ||
        currentFrequency == newFrequency)
        return;
    glideOffset = -12.0f * std::log2(newFrequency / currentFrequency);
    if (std::fabs(glideOffset) < 0.01f) glideOffset = 0.0f;
}

void SamplerVoice::setFilterRate(bool junoFilter) {
    if (junoFilter) {
        leftJunoFilter.sampleRate = rightJunoFilter.sampleRate = sampleRate;
    } else {
        if (leftFilter.sampleRate != sampleRate) lowPassCutoff_ = -1.0;
        leftFilter.sampleRate = rightFilter.sampleRate = sampleRate;
    }
}

void SamplerVoice::restartLFOIfAsked() {
    if (restartVoiceLFO || !lfoStarted) {
        ownVibrato.phase = 0.0f;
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
    ampStepsLeft = 0;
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
    if (!loopThruRelease) reader.loopEnabled = false;
    ampEnv.release();
    filterEnv.release();
    pitchEnv.release();
}

void SamplerVoice::stop() {
    noteNumber = -1;
    ampEnv.reset();
    ampGain = ampTarget = ampStep = 0.0f;
    ampStepsLeft = 0;
    switchPending_ = false;
    filterEnv.reset();
    pitchEnv.reset();
}

void SamplerVoice::rampTo(float value, int sampleCount, float reciprocal) {
    ampTarget = value;
    if (sampleCount >= 1 && value != ampGain) {
        ampStepsLeft = sampleCount;
        ampStep = (value - ampGain) * reciprocal;
    } else {
        // A steady gain needs no ramp.
        ampGain = value;
        ampStep = 0.0f;
        ampStepsLeft = 0;
    }
}

void SamplerVoice::setFilters(double cutoff, double resonance, bool junoFilter) {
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

bool SamplerVoice::prep(const ChunkSettings& s) {
    const int sampleCount = s.frames;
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
    // them where they would be.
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
    return false;
}

bool SamplerVoice::prepToGetSamples(int sampleCount, float masterVolume, float pitchOffset,
                                    float cutoffMultiple, float keyTracking, float cutoffEnvelopeStrength,
                                    float cutoffEnvelopeVelocityScaling, float resonance,
                                    float pitchADSRSemitones, float voiceVibratoDepth,
                                    float voiceVibratoFrequency, float isVintageFilterADSR,
                                    float isJunoFilter, float /*isGlideOn*/, float userCutoff) {
    ChunkSettings s;
    s.frames = sampleCount;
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

SamplerVoice::ChunkRecord SamplerVoice::record(bool junoFilter) const {
    ChunkRecord r{};
    if (!filterActive) return r;
    r.filter = junoFilter ? FilterMode::juno : FilterMode::lowPass;
    const BiquadSection& c = junoFilter ? leftJunoFilter.first : leftFilter.section;
    r.coefficients = {c.a0, c.a1, c.a2, c.b1, c.b2};
    return r;
}

namespace {

#define BR_INLINE inline __attribute__((always_inline))
// The vector helpers are always inlined, so no vector crosses a call boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

using f8 = float __attribute__((vector_size(32)));
using f4 = float __attribute__((vector_size(16)));
using d4 = double __attribute__((vector_size(32)));
using d2 = double __attribute__((vector_size(16)));
using i4 = std::int32_t __attribute__((vector_size(16)));

using u4 = std::uint64_t __attribute__((vector_size(32)));

BR_INLINE std::uint64_t pair(const float* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

BR_INLINE f8 load8(const float* p) {
    f8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
BR_INLINE void store8(float* p, f8 v) { std::memcpy(p, &v, sizeof v); }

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

// The gain of frame k of a chunk whose ramp has `steps` steps left: the ramp moves one step per
// frame, then holds.
struct GainRamp {
    float base, start, step, steps;
    BR_INLINE float at(int k) const { return base * (start + std::min(static_cast<float>(k + 1), steps) * step); }
    BR_INLINE f8 at8(int k) const {
        f8 n = static_cast<float>(k + 1) + f8{0, 1, 2, 3, 4, 5, 6, 7};
        n = n < steps ? n : steps;
        return base * (start + n * step);
    }
};

// Reads `count` frames from pos, all of them inside the data: positions are the run's start plus
// j steps, a 32-bit index relative to the start's frame, so no frame waits for the one before.
template <bool Stereo>
BR_INLINE void interpolateRun(const float* dl, const float* dr, double pos, double step, int count, float* outL,
                              float* outR, int k0, const GainRamp& gain) {
    const auto base = static_cast<std::int64_t>(pos);
    const double f0 = pos - static_cast<double>(base);
    dl += base;
    dr += base;
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const double jd = j;
        const d4 lo = f0 + (jd + d4{0, 1, 2, 3}) * step;
        const d4 hi = f0 + (jd + d4{4, 5, 6, 7}) * step;
        const i4 il = __builtin_convertvector(lo, i4), ih = __builtin_convertvector(hi, i4);
        const f4 tl = __builtin_convertvector(lo - __builtin_convertvector(il, d4), f4);
        const f4 th = __builtin_convertvector(hi - __builtin_convertvector(ih, d4), f4);
        const f8 t = __builtin_shufflevector(tl, th, 0, 1, 2, 3, 4, 5, 6, 7);
        const f8 g = gain.at8(k0 + j);
        auto channel = [&](const float* d) __attribute__((always_inline)) {
            // Each frame's two neighbours are one 64-bit load.
            const u4 lo = {pair(d + il[0]), pair(d + il[1]), pair(d + il[2]), pair(d + il[3])};
            const u4 hi = {pair(d + ih[0]), pair(d + ih[1]), pair(d + ih[2]), pair(d + ih[3])};
            f8 l, h;
            std::memcpy(&l, &lo, sizeof l);
            std::memcpy(&h, &hi, sizeof h);
            const f8 a = __builtin_shufflevector(l, h, 0, 2, 4, 6, 8, 10, 12, 14);
            const f8 b = __builtin_shufflevector(l, h, 1, 3, 5, 7, 9, 11, 13, 15);
            return (a + t * (b - a)) * g;
        };
        const f8 l = channel(dl);
        store8(outL + j, l);
        store8(outR + j, Stereo ? channel(dr) : l);
    }
    for (; j < count; ++j) {
        const double p = f0 + static_cast<double>(j) * step;
        const auto i = static_cast<std::int32_t>(p);
        const float t = static_cast<float>(p - static_cast<double>(i));
        const float g = gain.at(k0 + j);
        const float l = (dl[i] + t * (dl[i + 1] - dl[i])) * g;
        outL[j] = l;
        outR[j] = Stereo ? (dr[i] + t * (dr[i + 1] - dr[i])) * g : l;
    }
}

BR_INLINE void fillZero(float* p, int n) {
    for (int k = 0; k < n; ++k) p[k] = 0.0f;
}

// A filter history smaller than this is silence; flushing it keeps a decayed filter out of
// subnormal numbers whatever the caller's floating-point mode.
BR_INLINE d2 flushTiny(d2 v) {
    const d2 magnitude = v < 0.0 ? -v : v;
    return magnitude < 1e-30 ? d2{0, 0} : v;
}

}  // namespace

template <bool Stereo>
BR_INLINE int SamplerVoice::read(int frames, float* outL, float* outR, bool& ranOut) {
    SampleBuffer* b = currentBuffer;
    const int steps = ampStepsLeft;
    const GainRamp gain{chunkGain, ampGain, ampStep, static_cast<float>(steps)};
    const float* dataL = b->samples.get();
    const std::int64_t count = b->sampleCount;
    const float* dataR = Stereo ? dataL + count : dataL;
    const bool wraps = b->isLooping && reader.loopEnabled;
    const double step = reader.increment * reader.pitchRatio;
    const double endPoint = b->endPoint;
    const double loopStart = b->loopStartPoint, loopEnd = b->loopEndPoint;

    double pos = reader.position;
    int k = 0, passed = frames;  // frames the gain ramp moved through
    while (k < frames) {
        const int run = uncheckedRun(pos, step, frames - k, *b, wraps);
        if (run > 0) {
            interpolateRun<Stereo>(dataL, dataR, pos, step, run, outL + k, outR + k, k, gain);
            pos += static_cast<double>(run) * step;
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
        pos += step;
        if (wraps && pos > loopEnd) {
            pos = pos - loopEnd + loopStart;
            // A loop shorter than one step wraps as often as it takes.
            const double length = loopEnd - loopStart;
            if (pos > loopEnd && length > 0.0) pos = loopStart + std::fmod(pos - loopStart, length);
        }
        outL[k] = l;
        outR[k] = Stereo ? r : l;
        ++k;
    }
    fillZero(outL + k, frames - k);
    fillZero(outR + k, frames - k);

    reader.position = pos;
    const int used = std::min(passed, steps);
    ampGain = (steps > 0 && used == steps) ? ampTarget : ampGain + static_cast<float>(used) * ampStep;
    ampStepsLeft = steps - used;
    return k;
}

BR_INLINE int SamplerVoice::readChunk(int frames, float* left, float* right, bool& ranOut) {
    if (!currentBuffer) {
        ranOut = true;
        fillZero(left, frames);
        fillZero(right, frames);
        return 0;
    }
    return currentBuffer->channelCount > 1 ? read<true>(frames, left, right, ranOut)
                                           : read<false>(frames, left, right, ranOut);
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
        BiquadSection& ls = juno ? leftJunoFilter.first : leftFilter.section;
        BiquadSection& rs = juno ? rightJunoFilter.first : rightFilter.section;
        BiquadSection& ls2 = leftJunoFilter.second;
        BiquadSection& rs2 = rightJunoFilter.second;
        d2 x1 = {ls.x1, rs.x1}, x2 = {ls.x2, rs.x2}, y1 = {ls.y1, rs.y1}, y2 = {ls.y2, rs.y2};
        d2 u1 = {ls2.x1, rs2.x1}, v1 = {ls2.y1, rs2.y1}, v2 = {ls2.y2, rs2.y2};
        for (; c < end; ++c) {
            const ChunkRecord& chunk = chunks[c];
            const Coefficients& k = chunk.coefficients;
            const d2 a0 = {k.a0, k.a0}, a1 = {k.a1, k.a1}, a2 = {k.a2, k.a2}, b1 = {k.b1, k.b1}, b2 = {k.b2, k.b2};
            const int from = chunk.at, to = chunk.at + chunk.emitted;
            if (!juno) {
                for (int i = from; i < to; ++i) {
                    const d2 x = {l[i], r[i]};
                    // Only b1 * y1 waits for the previous output.
                    const d2 y = (a0 * x + a1 * x1 + a2 * x2 - b2 * y2) - b1 * y1;
                    x2 = x1;
                    x1 = x;
                    y2 = y1;
                    y1 = y;
                    l[i] = static_cast<float>(y[0]);
                    r[i] = static_cast<float>(y[1]);
                }
            } else {
                for (int i = from; i < to; ++i) {
                    const d2 x = {l[i], r[i]};
                    const d2 u = (a0 * x + a1 * x1 + a2 * x2 - b2 * y2) - b1 * y1;
                    x2 = x1;
                    x1 = x;
                    y2 = y1;
                    y1 = u;
                    // The second section has no term for the input two samples back.
                    const d2 v = (a0 * u + a1 * u1 - b2 * v2) - b1 * v1;
                    u1 = u;
                    v2 = v1;
                    v1 = v;
                    l[i] = static_cast<float>(v[0]);
                    r[i] = static_cast<float>(v[1]);
                }
            }
        }
        x1 = flushTiny(x1), x2 = flushTiny(x2), y1 = flushTiny(y1), y2 = flushTiny(y2);
        ls.x1 = x1[0], ls.x2 = x2[0], ls.y1 = y1[0], ls.y2 = y2[0];
        rs.x1 = x1[1], rs.x2 = x2[1], rs.y1 = y1[1], rs.y2 = y2[1];
        if (juno) {
            u1 = flushTiny(u1), v1 = flushTiny(v1), v2 = flushTiny(v2);
            ls2.x1 = u1[0], ls2.y1 = v1[0], ls2.y2 = v2[0];
            rs2.x1 = u1[1], rs2.y1 = v1[1], rs2.y2 = v2[1];
        }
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

BR_INLINE bool SamplerVoice::renderChunksWith(const ChunkSettings* chunks, int count, float* left, float* right,
                                              float* scratch, bool holdWhenRunOut) {
    ChunkRecord records[maxChunks];
    float* sl = scratch;
    float* sr = scratch + maxChunks * chunkSize;
    int done = 0, at = 0;
    bool finished = false;
    for (int c = 0; c < count && c < maxChunks; ++c) {
        const ChunkSettings& s = chunks[c];
        if (prep(s)) {
            finished = true;
            break;
        }
        ChunkRecord& r = records[done++];
        r = record(s.juno);
        r.at = at;
        r.frames = s.frames;
        bool ranOut = false;
        r.emitted = readChunk(s.frames, sl + at, sr + at, ranOut);
        at += s.frames;
        // A voice held after its sample ran out renders silence until it is released.
        if (ranOut && !holdWhenRunOut) {
            finished = true;
            break;
        }
    }
    filter(records, done, sl, sr);
    addInto(left, sl, at);
    addInto(right, sr, at);
    return finished;
}

bool SamplerVoice::renderChunksBaseline(const ChunkSettings* chunks, int count, float* left, float* right,
                                        float* scratch, bool holdWhenRunOut) {
    return renderChunksWith(chunks, count, left, right, scratch, holdWhenRunOut);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) bool SamplerVoice::renderChunksAVX2(const ChunkSettings* chunks, int count,
                                                                        float* left, float* right,
                                                                        float* scratch, bool holdWhenRunOut) {
    return renderChunksWith(chunks, count, left, right, scratch, holdWhenRunOut);
}
#endif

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
    if (useWideKernels) return renderChunksAVX2(chunks, count, left, right, scratch, holdWhenRunOut);
#endif
    return renderChunksBaseline(chunks, count, left, right, scratch, holdWhenRunOut);
}

}  // namespace BrindleCore
