/*
 * Renders one sampler voice a chunk at a time, reading a sample buffer with linear interpolation
 * and applying gain, pitch and filter. The start and restart methods set up the note. For each
 * chunk prepToGetSamples must run first, because it sets the gain ramp, pitch ratio and filter
 * coefficients that getSamples uses; both return true when the voice has nothing more to play. A
 * restart does not swap the buffer at once: the old sound fades out, and a later prepToGetSamples
 * call makes the switch.
 */
#include "brindle/samplers/testing/ReferenceSamplerVoice.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace BrindleCore {

namespace {
// getSamples adds these to 0 or 3 to pick a render variant, so the values must stay 0, 1 and 2.
constexpr int kNoFilter = 0;
constexpr int kLowPass = 1;
constexpr int kJuno = 2;
}  // namespace

ReferenceSamplerVoice::ReferenceSamplerVoice() = default;

void ReferenceSamplerVoice::init(double rate) {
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
    // The LFO is read once per chunk, so it runs at the sample rate over 16: 48000 Hz gives 3000
    // readings a second. Its speed is right only for 16-sample chunks.
    ownVibrato.init(rate / 16.0, 5.0f, 256);
    vibratoFrequency_ = 5.0f;
    // Marks the remembered settings as stale, so the next low-pass setFilters call computes its
    // coefficients.
    lowPassCutoff_ = lowPassResonance_ = -1.0;
    restartVoiceLFO = false;
    chunkGain = 0.0f;
    ampGain = ampTarget = ampStep = 0.0f;
    ampStepsLeft = 0;
}

// Source frames to advance per output frame. At equal sample rates, a buffer tuned to 220 Hz and
// played at 440 Hz gives 2. It reads sampleRate, so callers store a new rate first.
double ReferenceSamplerVoice::incrementFor(const SampleBuffer* b, float frequency) const {
    if (!b) return 1.0;
    return (b->sampleRate / sampleRate) * (frequency / b->noteFrequency);
}

void ReferenceSamplerVoice::setupBuffer(SampleBuffer* buffer, float frequency) {
    currentBuffer = buffer;
    reader.position = buffer ? buffer->startPoint : 0.0;
    reader.increment = incrementFor(buffer, frequency);
    reader.pitchRatio = 1.0;
    // NaN differs from every number, so the comparison in prepToGetSamples is sure to see a
    // change.
    lastSemitones_ = std::nanf("");  // the next chunk computes the ratio afresh
    // Set afresh here, because release() may have switched looping off for the last note.
    reader.loopEnabled = buffer && buffer->isLooping;
}

// Sets the offset in semitones that makes the new note begin at the old pitch: from 220 to 440 Hz
// it is -12, which prepToGetSamples then moves towards 0. It must run before currentFrequency is
// overwritten. An early return leaves glideOffset as it was, so callers zero it first.
void ReferenceSamplerVoice::setupGlide(float newFrequency) {
    if (!(glideRate() > 0.0f) || !(currentFrequency > 0.0f) || !(newFrequency > 0.0f) ||
        currentFrequency == newFrequency)
        return;
    glideOffset = -12.0f * std::log2(newFrequency / currentFrequency);
    if (std::fabs(glideOffset) < 0.01f) glideOffset = 0.0f;
}

void ReferenceSamplerVoice::setFilterRate(bool junoFilter) {
    if (junoFilter) {
        leftJunoFilter.sampleRate = rightJunoFilter.sampleRate = sampleRate;
    } else {
        // Low-pass coefficients depend on the rate but are recomputed only when cutoff or
        // resonance changes, so a new rate must invalidate them. The Juno filter is set on each
        // setFilters call and needs no such step.
        if (leftFilter.sampleRate != sampleRate) lowPassCutoff_ = -1.0;
        leftFilter.sampleRate = rightFilter.sampleRate = sampleRate;
    }
}

void ReferenceSamplerVoice::restartLFOIfAsked() {
    if (restartVoiceLFO || !lfoStarted) {
        ownVibrato.restart();
        lfoStarted = true;
    }
}

void ReferenceSamplerVoice::start(unsigned note, float rate, float frequency, float volume, SampleBuffer* buffer,
                         bool legato, bool /*glideOn*/, bool junoFilter) {
    sampleRate = rate;
    setupBuffer(buffer, frequency);
    noteGain = volume;
    ampEnv.start();
    // Starting from zero gain, the first chunk ramps up instead of jumping.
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
    // currentFrequency still holds the previous note here, since stop() leaves it alone.
    if (!legato) setupGlide(frequency);
    currentFrequency = frequency;
    noteNumber = static_cast<int>(note);
    restartLFOIfAsked();
}

// Moves a sounding voice to another note. The old buffer takes the new pitch while it fades, and
// restartSameNote queues the new one.
void ReferenceSamplerVoice::restartNewNote(unsigned note, float rate, float frequency, float volume,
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

// Changes the pitch alone: envelopes, volume and buffer carry on, so there is no new attack.
void ReferenceSamplerVoice::restartNewNoteLegato(unsigned note, float rate, float frequency, bool glideOn,
                                        bool junoFilter) {
    sampleRate = rate;
    setFilterRate(junoFilter);
    reader.increment = incrementFor(currentBuffer, frequency);
    glideOffset = 0.0f;
    if (glideOn) setupGlide(frequency);
    currentFrequency = frequency;
    noteNumber = static_cast<int>(note);
}

void ReferenceSamplerVoice::restartSameNote(float volume, SampleBuffer* buffer) {
    // A restart during a fade keeps fading the sound that is heard.
    if (!ampEnv.isFading()) fadingGain = noteGain;
    // Queued until the fade ends; prepToGetSamples installs it in the following chunk.
    pendingBuffer = buffer;
    switchPending_ = false;
    // The fading check has to come before this restart, and fadingGain has to be saved before
    // noteGain changes.
    ampEnv.restart();
    noteGain = volume;
    filterEnv.restart();
    pitchEnv.restart();
    restartLFOIfAsked();
}

void ReferenceSamplerVoice::release(bool loopThruRelease) {
    // With looping off, the reader runs on past the loop end towards the end point.
    if (!loopThruRelease) reader.loopEnabled = false;
    ampEnv.release();
    filterEnv.release();
    pitchEnv.release();
}

// Silences the voice without a ramp. Zero ampGain with an idle envelope makes the next
// prepToGetSamples return true.
void ReferenceSamplerVoice::stop() {
    noteNumber = -1;
    ampEnv.reset();
    ampGain = ampTarget = ampStep = 0.0f;
    ampStepsLeft = 0;
    switchPending_ = false;
    filterEnv.reset();
    pitchEnv.reset();
}

// Spreads a gain change evenly over the chunk: from 0 to 0.8 in 16 samples is a step of 0.05. A
// count below 1 jumps to the value.
void ReferenceSamplerVoice::rampTo(float value, int sampleCount) {
    ampTarget = value;
    ampStepsLeft = std::max(sampleCount, 0);
    if (sampleCount >= 1) {
        ampStep = (value - ampGain) / static_cast<float>(sampleCount);
    } else {
        ampGain = value;
        ampStep = 0.0f;
    }
}

// The right filter copies the left, and render relies on this when it loads one set of
// coefficients for both channels.
void ReferenceSamplerVoice::setFilters(double cutoff, double resonance, bool junoFilter) {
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

// Moves envelopes, glide and vibrato on by one chunk, so call it once per chunk. Returns true when
// the voice is finished.
bool ReferenceSamplerVoice::prepToGetSamples(int sampleCount, float masterVolume, float pitchOffset,
                                    float cutoffMultiple, float keyTracking, float cutoffEnvelopeStrength,
                                    float cutoffEnvelopeVelocityScaling, float resonance,
                                    float pitchADSRSemitones, float voiceVibratoDepth,
                                    float voiceVibratoFrequency, float isVintageFilterADSR,
                                    float isJunoFilter, float /*isGlideOn*/, float userCutoff) {
    if (ampEnv.isIdle()) {
        // An envelope that ended at once (no release time) still ramps out over one chunk.
        if (ampGain == 0.0f) return true;
        rampTo(0.0f, sampleCount);
        return false;
    }

    if (ampEnv.isFading()) {
        chunkGain = fadingGain * masterVolume;
        rampTo(ampEnv.getValue(), sampleCount);
        // getValue may have ended the fade. This chunk still renders the old buffer, so the switch
        // waits for the next call.
        if (!ampEnv.isFading()) switchPending_ = true;
    } else {
        if (switchPending_) {
            switchPending_ = false;
            setupBuffer(pendingBuffer, currentFrequency);
        }
        chunkGain = noteGain * masterVolume;
        rampTo(ampEnv.getValue(), sampleCount);
    }

    const float rate = glideRate();
    if (rate > 0.0f && glideOffset != 0.0f) {
        // glideRate is in seconds per octave: at 0.5, a 16-sample chunk at 48000 Hz moves 16 /
        // 48000 * 12 / 0.5 = 0.008 semitones. The clamps below stop it at 0 without overshoot.
        float delta = (static_cast<float>(sampleCount) / sampleRate) * 12.0f / rate;
        if (glideOffset > 0.0f)
            glideOffset = std::max(0.0f, glideOffset - delta);
        else
            glideOffset = std::min(0.0f, glideOffset + delta);
    }

    pitchEnvOffset = pitchEnv.getValue() * pitchADSRSemitones;
    if (voiceVibratoFrequency != vibratoFrequency_) {
        vibratoFrequency_ = voiceVibratoFrequency;
        ownVibrato.setFrequency(voiceVibratoFrequency);
    }
    vibratoOffset = ownVibrato.getSample() * voiceVibratoDepth;

    const float semitones = glideOffset + pitchOffset + pitchEnvOffset + vibratoOffset;
    // Saves the exp2 call while the pitch is steady; +12 semitones gives a ratio of 2.
    if (semitones != lastSemitones_) {
        lastSemitones_ = semitones;
        reader.pitchRatio = std::exp2(semitones / 12.0f);
    }
    const float f = static_cast<float>(reader.pitchRatio) * currentFrequency;
    const float v = cutoffEnvelopeVelocityScaling;
    // At v = 0 velocity has no effect; at v = 0.5 with noteGain 0.5 the factor is 0.5 + 0.25 =
    // 0.75.
    const float velocityFactor = (1.0f - v) + noteGain * v;
    const bool juno = isJunoFilter != 0.0f;

    if (isVintageFilterADSR == 0.0f) {
        // A negative multiple means no filter.
        if (cutoffMultiple < 0.0f) {
            filterActive = false;
        } else {
            filterActive = true;
            float e = filterEnv.getValue();
            // keyTracking blends from a fixed 261.626 Hz at 0 to the sounding pitch at 1. With
            // tracking 1, f = 440, multiple 4 and the envelope at 0, the cutoff is 440 * 5 = 2200
            // Hz.
            float cutoff = ((f - 261.626f) * keyTracking + 261.626f) *
                           (1.0f + cutoffMultiple + e * velocityFactor * cutoffEnvelopeStrength);
            setFilters(cutoff, resonance, juno);
        }
    } else {
        filterActive = cutoffMultiple >= 0.0f;
        float e = filterEnv.getValue();
        // The envelope opens the filter over the range left above userCutoff: 2050 leaves a span
        // of 20000, and strength 0.5 at full envelope and velocity factor 1 gives 12050.
        float span = 22050.0f - userCutoff;
        float cutoff = userCutoff + span * velocityFactor * cutoffEnvelopeStrength * e;
        // Tracking applies above 130.81 Hz. One octave up, r = 2 and p = 1/11, which adds about
        // 6.5% of the span times keyTracking / 3.33.
        if (f > 130.81f) {
            float r = f / 130.81f;
            float p = std::max(1.0f / (12.0f - std::log2(r)), 1.0f / 24.0f);
            cutoff += span * (std::pow(r, p) - 1.0f) * keyTracking / 3.33f;
        }
        cutoff = std::min(cutoff, 22050.0f);
        setFilters(cutoff, resonance, juno);
    }
    return false;
}

// junoFilter must match the isJunoFilter given to prepToGetSamples for this chunk, since only that
// filter's coefficients were updated. Stereo with the Juno filter is 3 + 2 = 5, the default case.
bool ReferenceSamplerVoice::getSamples(int sampleCount, float* left, float* right, bool junoFilter) {
    if (sampleCount < 1) return false;
    const bool stereo = currentBuffer && currentBuffer->channelCount > 1;
    const int filter = !filterActive ? kNoFilter : (junoFilter ? kJuno : kLowPass);
    switch ((stereo ? 3 : 0) + filter) {
        case 0: return render<false, kNoFilter>(sampleCount, left, right);
        case 1: return render<false, kLowPass>(sampleCount, left, right);
        case 2: return render<false, kJuno>(sampleCount, left, right);
        case 3: return render<true, kNoFilter>(sampleCount, left, right);
        case 4: return render<true, kLowPass>(sampleCount, left, right);
        default: return render<true, kJuno>(sampleCount, left, right);
    }
}

namespace {

// Frames that can be read from pos on without reaching the loop end, the end point or the last
// frame of data, with a margin for the rounding of the summed steps.
inline int uncheckedRun(double pos, double step, int remaining, const SampleBuffer& b, bool wraps) {
    if (!b.samples || b.sampleCount < 2 || !(pos >= 0.0)) return 0;
    // Interpolation also reads the following frame, so the last frame of data is outside the
    // bound.
    double bound = std::min<double>(b.endPoint, b.sampleCount - 1);
    if (wraps) bound = std::min<double>(bound, b.loopEndPoint);
    if (!(pos < bound)) return 0;
    if (step == 0.0) return remaining;
    if (!(step > 0.0)) return 0;
    double run = (bound - pos) / step - 1.0;
    if (run >= remaining) return remaining;
    return run >= 1.0 ? static_cast<int>(run) : 0;
}

}  // namespace

// Adds the voice to left and right and returns true if it ran past its end. Channel and filter
// choices are fixed at compile time, which keeps those branches out of the sample loop. Position,
// gain and filter history live in locals and must be written back at the end, or the next chunk
// would resume from old values.
template <bool Stereo, int Filter>
bool ReferenceSamplerVoice::render(int sampleCount, float* left, float* right) {
    SampleBuffer* b = currentBuffer;
    if (!b) return true;
    const float* dataL = b->samples.get();
    const int64_t frames = b->sampleCount;
    // Stereo data holds the whole left channel, then the whole right one.
    const float* dataR = Stereo ? dataL + frames : dataL;
    const bool wraps = b->isLooping && reader.loopEnabled;
    const double step = reader.increment * reader.pitchRatio;
    const double endPoint = b->endPoint;
    const double loopStart = b->loopStartPoint, loopEnd = b->loopEndPoint;
    const float gainBase = chunkGain;

    double pos = reader.position;
    float gain = ampGain, gainStep = ampStep;
    int rampLeft = ampStepsLeft;

    // Filter state in locals; both channels share one set of coefficients.
    double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    double lx1 = 0, lx2 = 0, ly1 = 0, ly2 = 0, rx1 = 0, rx2 = 0, ry1 = 0, ry2 = 0;
    double lu1 = 0, lv1 = 0, lv2 = 0, ru1 = 0, rv1 = 0, rv2 = 0;  // second Juno section
    BiquadSection *ls = nullptr, *rs = nullptr, *ls2 = nullptr, *rs2 = nullptr;
    if constexpr (Filter == kLowPass) {
        ls = &leftFilter.section;
        rs = &rightFilter.section;
    } else if constexpr (Filter == kJuno) {
        ls = &leftJunoFilter.first;
        rs = &rightJunoFilter.first;
        ls2 = &leftJunoFilter.second;
        rs2 = &rightJunoFilter.second;
        lu1 = ls2->x1, lv1 = ls2->y1, lv2 = ls2->y2;
        ru1 = rs2->x1, rv1 = rs2->y1, rv2 = rs2->y2;
    }
    if constexpr (Filter != kNoFilter) {
        a0 = ls->a0, a1 = ls->a1, a2 = ls->a2, b1 = ls->b1, b2 = ls->b2;
        lx1 = ls->x1, lx2 = ls->x2, ly1 = ls->y1, ly2 = ls->y2;
        rx1 = rs->x1, rx2 = rs->x2, ry1 = rs->y1, ry2 = rs->y2;
    }

    auto section = [&](double x, double& x1, double& x2, double& y1, double& y2) {
        // Only b1 * y1 waits for the previous output.
        const double feedForward = a0 * x + a1 * x1 + a2 * x2 - b2 * y2;
        // Rounded to float before it becomes history; keeping the double would change later
        // output.
        float y = static_cast<float>(feedForward - b1 * y1);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    };
    // Uses the first section's coefficients but no a2 term, so one past input is enough.
    auto second = [&](double u, double& u1, double& y1, double& y2) {
        const double feedForward = a0 * u + a1 * u1 - b2 * y2;
        float y = static_cast<float>(feedForward - b1 * y1);
        u1 = u;
        y2 = y1;
        y1 = y;
        return y;
    };
    auto emit = [&](int k, float l, float r) {
        if constexpr (Filter == kLowPass) {
            l = section(l, lx1, lx2, ly1, ly2);
            r = section(r, rx1, rx2, ry1, ry2);
        } else if constexpr (Filter == kJuno) {
            l = second(section(l, lx1, lx2, ly1, ly2), lu1, lv1, lv2);
            r = second(section(r, rx1, rx2, ry1, ry2), ru1, rv1, rv2);
        }
        // Adds to what is there, so several voices can mix into the same buffers.
        left[k] += l;
        right[k] += r;
    };

    // Has no bounds checks, so it may run only for frames counted by uncheckedRun. Position 10.25
    // gives 0.75 of frame 10 plus 0.25 of frame 11.
    auto frame = [&](int k) {
        const double g = static_cast<double>(gainBase) * gain;
        const auto i = static_cast<std::size_t>(pos);
        const double t = pos - static_cast<double>(i);
        const float l = static_cast<float>(((1.0 - t) * dataL[i] + t * dataL[i + 1]) * g);
        const float r = Stereo ? static_cast<float>(((1.0 - t) * dataR[i] + t * dataR[i + 1]) * g) : l;
        pos += step;
        emit(k, l, r);
    };

    bool ranOut = false;
    int k = 0;
    while (k < sampleCount) {
        const int run = uncheckedRun(pos, step, sampleCount - k, *b, wraps);
        // The frames of the gain ramp first, then those at a steady gain.
        const int ramped = std::min(run, rampLeft);
        for (const int end = k + ramped; k < end; ++k) {
            // Stepped before the frame, so the ramp's last frame already sounds at the target.
            gain += gainStep;
            frame(k);
        }
        rampLeft -= ramped;
        for (const int end = k + run - ramped; k < end; ++k) frame(k);
        if (k >= sampleCount) break;

        // One frame near a boundary, with every check.
        if (rampLeft > 0) {
            gain += gainStep;
            --rampLeft;
        }
        if (!(pos >= 0.0 && pos <= endPoint)) {
            ranOut = true;
            break;
        }
        float l = 0.0f, r = 0.0f;
        // An end point beyond the data gives silence, which still passes through the filter.
        if (dataL && frames > 0 && pos < static_cast<double>(frames)) {
            const double g = static_cast<double>(gainBase) * gain;
            const auto i = static_cast<int64_t>(pos);
            const double t = pos - static_cast<double>(i);
            // The last frame blends towards 0; reading on would leave the channel's data.
            const bool next = i + 1 < frames;
            l = static_cast<float>(((1.0 - t) * dataL[i] + t * (next ? dataL[i + 1] : 0.0f)) * g);
            r = Stereo ? static_cast<float>(((1.0 - t) * dataR[i] + t * (next ? dataR[i + 1] : 0.0f)) * g) : l;
        }
        pos += step;
        if (wraps && pos > loopEnd) {
            // Keeps the overshoot: in a loop from 100 to 200, position 200.5 becomes 100.5.
            pos = pos - loopEnd + loopStart;
            // A loop shorter than one step wraps as often as it takes.
            const double length = loopEnd - loopStart;
            // In a loop from 100 to 102, position 107 first becomes 105, then 100 + fmod(5, 2) =
            // 101.
            if (pos > loopEnd && length > 0.0) pos = loopStart + std::fmod(pos - loopStart, length);
        }
        emit(k, l, r);
        ++k;
    }

    reader.position = pos;
    // Summed steps can miss the target by rounding, and prepToGetSamples tests ampGain for exactly
    // 0 to finish the voice.
    ampGain = (rampLeft == 0 && ampStepsLeft > 0) ? ampTarget : gain;  // land exactly on the target
    ampStepsLeft = rampLeft;
    if constexpr (Filter != kNoFilter) {
        ls->x1 = lx1, ls->x2 = lx2, ls->y1 = ly1, ls->y2 = ly2;
        rs->x1 = rx1, rs->x2 = rx2, rs->y1 = ry1, rs->y2 = ry2;
    }
    if constexpr (Filter == kJuno) {
        ls2->x1 = lu1, ls2->y1 = lv1, ls2->y2 = lv2;
        rs2->x1 = ru1, rs2->y1 = rv1, rs2->y2 = rv2;
    }
    return ranOut;
}

}  // namespace BrindleCore
