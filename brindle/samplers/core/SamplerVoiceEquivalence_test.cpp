// The voice renders as it did before its loop was vectorised: the same notes, settings and events
// through today's voice and through the reference copy of the old one agree within -100 dBFS, in
// both the baseline and the AVX2/FMA forms.
#include "brindle/samplers/core/BRCoreSampler.hpp"
#include "brindle/samplers/core/SamplerVoice.hpp"
#include "brindle/samplers/testing/ReferenceSamplerVoice.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace BrindleCore;

namespace {

// The buffers, both voices and the second test's sampler share this rate, so a note's reading
// speed depends on frequencies alone: 440 Hz on a 261.626 Hz sample steps about 1.68 sample frames
// per output frame.
constexpr float kRate = 44100.0f;
constexpr double kTolerance = 1e-5;  // -100 dBFS

// Samples lie channel after channel, so frame i of channel c is at c * frames + i. The second
// channel's low sine is 40 Hz higher, which makes a mix-up of left and right show as a difference.
// The fixed seed gives the same noise on every run.
std::unique_ptr<SampleBuffer> makeBuffer(int channels, int frames, bool looping) {
    auto b = std::make_unique<SampleBuffer>();
    b->init(kRate, channels, frames);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b->samples[static_cast<std::size_t>(c * frames + i)] = static_cast<float>(
                0.5 * std::sin(2 * M_PI * (261.6 + 40 * c) * i / kRate) + 0.3 * std::sin(2 * M_PI * 5100.0 * i / kRate)) +
                noise(rng);
    b->noteFrequency = 261.626f;
    b->isLooping = looping;
    if (looping) {
        // Fractional loop points make the loop 7999.75 frames long, so a wrap lands between sample
        // frames and the interpolation across the seam is compared too. A looping buffer needs
        // more than 9000 frames for them to fit.
        b->loopStartPoint = 1000.5f;
        b->loopEndPoint = 9000.25f;
    }
    return b;
}

struct Settings {
    float master = 0.9f, pitchOffset = 0, pitchSweep = 0, cutoffMultiple = -1, keyTracking = 1, strength = 0,
          velocityScaling = 0, resonance = 1, pitchSemitones = 0, vibratoDepth = 0, vibratoFrequency = 5,
          userCutoff = 22050;
    bool vintage = false, juno = false;
    // The pitch depends on the chunk count and not on time, so both voices get the same value as
    // long as they count alike. A full sway takes about 21 chunks; with a sweep of 2, chunk 5
    // gives 2 * sin(1.5), about 1.99 semitones above pitchOffset.
    float pitchAt(int chunk) const { return pitchOffset + pitchSweep * std::sin(0.3f * static_cast<float>(chunk)); }
};

// One set of parameters that both voices point at, so a change in the middle of a case reaches the
// two of them.
struct Envelopes {
    AHDSHREnvelopeParameters amp;
    ADSREnvelopeParameters filter, pitch;
    float glide = 0;
    Envelopes() {
        // The envelopes step once per 16-frame chunk, hence 2756.25 steps per second; an attack of
        // 0.01 s is then about 27.6 steps. The rate is set before the times, which are given in
        // seconds but kept as steps.
        amp.sampleRate = filter.sampleRate = pitch.sampleRate = kRate / 16;
        setEnvelopeSeconds(amp, &AHDSHREnvelopeParameters::attackSteps, 0.01f);
        setEnvelopeSeconds(amp, &AHDSHREnvelopeParameters::decaySteps, 0.1f);
        amp.sustainFraction = 0.7f;
        setEnvelopeSeconds(amp, &AHDSHREnvelopeParameters::releaseSteps, 0.05f);
        setEnvelopeSeconds(filter, &ADSREnvelopeParameters::attackSteps, 0.02f);
        setEnvelopeSeconds(filter, &ADSREnvelopeParameters::decaySteps, 0.2f);
        filter.sustainFraction = 0.4f;
        setEnvelopeSeconds(pitch, &ADSREnvelopeParameters::decaySteps, 0.15f);
        pitch.sustainFraction = 0.0f;
    }
};

// A voice with everything it has rendered so far. It keeps pointers into the Envelopes it is
// given, which therefore must outlive it and stay where they are.
template <class Voice>
struct Player {
    Voice v;
    std::vector<float> left, right;
    // Runs on across render calls and also counts chunks in which the voice is idle.
    int chunk = 0;
    bool holdWhenRunOut = false;
    explicit Player(Envelopes& e) {
        v.ampEnv.pParameters = &e.amp;
        v.filterEnv.pParameters = &e.filter;
        v.pitchEnv.pParameters = &e.pitch;
        v.glideSecPerOctave = &e.glide;
        v.init(kRate);
    }
    // Appends silence and returns where it begins. Rendering adds into the buffers, so they have
    // to start at zero, and a chunk without a voice stays as silence that keeps both recordings
    // aligned. Resizing may move the storage, so pointers into it are taken afterwards.
    std::size_t grow(int frames) {
        const std::size_t at = left.size();
        left.resize(at + frames, 0.0f);
        right.resize(at + frames, 0.0f);
        return at;
    }
};

// The old voice, chunk by chunk as the sampler drove it.
void render(Player<ReferenceSamplerVoice>& p, const Settings& s, int frames) {
    const std::size_t at = p.grow(frames);
    for (int k = 0; k < frames; k += 16) {
        const int n = std::min(16, frames - k);
        // Counted before the idle check; otherwise the sway would fall out of step with the block
        // renderer, which counts its chunks while filling in their settings.
        const float pitch = s.pitchAt(p.chunk++);
        if (p.v.noteNumber < 0) continue;
        if (p.v.prepToGetSamples(n, s.master, pitch, s.cutoffMultiple, s.keyTracking, s.strength, s.velocityScaling,
                                 s.resonance, s.pitchSemitones, s.vibratoDepth, s.vibratoFrequency, s.vintage,
                                 s.juno, 0, s.userCutoff)) {
            p.v.stop();
            continue;
        }
        // getSamples stands first in the condition because it does the rendering; holding a voice
        // that ran out must suppress the stop and not the sound.
        if (p.v.getSamples(n, &p.left[at + k], &p.right[at + k], s.juno) && !p.holdWhenRunOut) p.v.stop();
    }
}

// Today's voice, a block of chunks per call as the sampler drives it now.
void render(Player<SamplerVoice>& p, const Settings& s, int frames) {
    // Two channels of maxChunks * chunkSize = 256 frames, the size renderChunks asks for.
    alignas(32) static float scratch[2 * 256];
    const std::size_t at = p.grow(frames);
    for (int b = 0; b < frames; b += 256) {
        const int n = std::min(256, frames - b);
        SamplerVoice::ChunkSettings chunks[16];
        // Rounds up, so a short tail gets a chunk of its own. For 4037 frames the last block has
        // 197 left: (197 + 15) / 16 = 13 chunks, twelve full ones and one of 5 frames.
        const int count = (n + 15) / 16;
        for (int c = 0; c < count; ++c) {
            SamplerVoice::ChunkSettings& cs = chunks[c];
            // Chunks are handed over whole here, so the piece and the rest of its chunk are
            // equally long. The tail counts as a complete chunk of its shorter length, just as the
            // old voice's loop treats it.
            cs.frames = cs.length = std::min(16, n - c * 16);
            cs.frameReciprocal = 1.0f / static_cast<float>(cs.frames);
            cs.masterVolume = s.master;
            cs.pitchOffset = s.pitchAt(p.chunk++);
            cs.cutoffMultiple = s.cutoffMultiple;
            cs.keyTracking = s.keyTracking;
            cs.cutoffEnvelopeStrength = s.strength;
            cs.cutoffEnvelopeVelocityScaling = s.velocityScaling;
            cs.resonance = s.resonance;
            cs.pitchADSRSemitones = s.pitchSemitones;
            cs.voiceVibratoDepth = s.vibratoDepth;
            cs.voiceVibratoFrequency = s.vibratoFrequency;
            cs.userCutoff = s.userCutoff;
            cs.glideRate = *p.v.glideSecPerOctave;
            // glideStepFor divides by the rate, so a rate of zero must not reach it. At 0.05
            // seconds per octave, 16 frames move about 0.087 semitones.
            cs.glideStep = cs.glideRate > 0 ? SamplerVoice::glideStepFor(cs.frames, kRate, cs.glideRate) : 0.0f;
            cs.vintage = s.vintage;
            cs.juno = s.juno;
        }
        if (p.v.noteNumber < 0) continue;
        if (p.v.renderChunks(chunks, count, &p.left[at + b], &p.right[at + b], scratch, p.holdWhenRunOut))
            p.v.stop();
    }
}

// Both voices, driven alike.
struct Pair {
    // Declared before the players, whose constructors store pointers to its members.
    Envelopes env;
    Settings s;
    Player<ReferenceSamplerVoice> old{env};
    Player<SamplerVoice> now{env};

    template <class F>
    void both(F f) {
        f(old.v);
        f(now.v);
    }
    // Passes s.juno on to the voice, so a case sets its filter type before it starts the note.
    void start(SampleBuffer* b, float frequency, float volume = 1.0f) {
        both([&](auto& v) { v.start(60, kRate, frequency, volume, b, false, true, s.juno); });
    }
    // The free functions need the :: since this member's name hides them.
    void render(int frames) {
        ::render(old, s, frames);
        ::render(now, s, frames);
    }
    void hold(bool on) { old.holdWhenRunOut = now.holdWhenRunOut = on; }
};

struct Case {
    const char* name;
    std::function<void(Pair&, SampleBuffer* looped, SampleBuffer* oneShot, SampleBuffer* mono)> play;
};

const Case cases[] = {
    {"filter off, looping stereo",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         p.start(looped, 440.0f * 1.0293f);
         p.render(20000);
     }},
    {"filter off, pitch swaying across one frame per step",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         // 250 Hz reads about 0.956 sample frames per output frame; two semitones either way take
         // that from about 0.85 to 1.07, so the step keeps crossing one.
         p.s.pitchSweep = 2.0f;
         p.start(looped, 250.0f);
         p.render(14000);
     }},
    {"low-pass with its envelope, looping",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         p.s.cutoffMultiple = 2;
         p.s.strength = 8;
         p.s.resonance = 0.3f;
         p.start(looped, 523.0f, 0.8f);
         p.render(12000);
     }},
    {"juno filter, mono sample",
     [](Pair& p, SampleBuffer*, SampleBuffer*, SampleBuffer* mono) {
         p.s.cutoffMultiple = 1;
         p.s.strength = 4;
         p.s.resonance = 0.5f;
         p.s.juno = true;
         p.start(mono, 330.0f);
         p.render(9000);
     }},
    {"vintage law",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         p.s.vintage = true;
         p.s.cutoffMultiple = 0;
         p.s.userCutoff = 2000;
         p.s.strength = 0.5f;
         p.start(looped, 700.0f);
         p.render(8000);
     }},
    {"one-shot runs out inside a chunk",
     [](Pair& p, SampleBuffer*, SampleBuffer* oneShot, SampleBuffer*) {
         p.s.cutoffMultiple = 3;
         // At about 1.147 sample frames per output frame, 5000 frames last some 4360 output
         // frames, which is 272 whole chunks and about half of another.
         p.start(oneShot, 300.0f);
         p.render(9000);
     }},
    {"pitch ramps: bend sweep, pitch envelope, voice vibrato",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         p.s.pitchSweep = 1.5f;
         p.s.pitchSemitones = 7;
         p.s.vibratoDepth = 0.4f;
         p.s.vibratoFrequency = 6;
         p.s.cutoffMultiple = 2;
         p.start(looped, 440.0f);
         p.render(15000);
     }},
    {"glide to a new note",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         // 660 Hz is 7.02 semitones above 440 Hz, so at this rate the glide takes about 29 ms or
         // 1290 frames; the 6000 rendered also cover the steady pitch after it.
         p.env.glide = 0.05f;
         p.start(looped, 440.0f);
         p.render(1000);
         p.both([](auto& v) { v.stop(); });
         p.start(looped, 660.0f);
         p.render(6000);
     }},
    {"release inside a chunk, then the voice ends",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer*) {
         p.s.cutoffMultiple = 2;
         p.start(looped, 440.0f);
         p.render(4000 + 37);  // the release comes 5 frames into a chunk
         p.both([](auto& v) { v.release(false); });
         p.render(5000);
     }},
    {"starts inside a chunk, restarts on another sample, stops at once",
     [](Pair& p, SampleBuffer* looped, SampleBuffer*, SampleBuffer* mono) {
         p.s.cutoffMultiple = 1.5f;
         // Renders while no note plays: two chunks are counted and 21 silent frames recorded
         // before the start.
         p.render(21);
         p.start(looped, 440.0f);
         p.render(3003);
         p.both([&](auto& v) { v.restartSameNote(0.6f, mono); });  // fades out, then the new sample
         p.render(4011);
         p.both([&](auto& v) { v.restartNewNote(64, kRate, 554.0f, 0.9f, looped, false, true, false); });
         p.render(2000);
         p.env.amp.releaseSteps = 0;  // no release: the voice ramps out over one chunk
         p.both([](auto& v) {
             // The envelopes take up the changed release length before the release begins.
             v.ampEnv.updateParams();
             v.release(true);
         });
         p.render(500);
     }},
    {"a held mono legato voice past its sample's end",
     [](Pair& p, SampleBuffer*, SampleBuffer* oneShot, SampleBuffer*) {
         // The sample ends after roughly 2600 of the first 5000 frames. Without the hold both
         // voices would be stopped there, and the legato change would no longer meet a sounding
         // voice.
         p.hold(true);
         p.start(oneShot, 500.0f);
         p.render(5000);
         p.both([](auto& v) { v.restartNewNoteLegato(62, kRate, 550.0f, true, false); });
         p.render(3000);
     }},
};

double peak(const std::vector<float>& v) {
    double m = 0;
    for (float x : v) m = std::max(m, std::fabs(double(x)));
    return m;
}

// Walks the length of the first vector, so the second must be at least as long; the test asserts
// equal sizes beforehand.
double maxDifference(const std::vector<float>& a, const std::vector<float>& b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(double(a[i]) - b[i]));
    return m;
}

// The kernel flag is static and shared by all voices. Restoring it in a destructor also covers an
// ASSERT that returns from the test early.
struct KernelChoice {
    bool saved = SamplerVoice::useWideKernels;
    ~KernelChoice() { SamplerVoice::useWideKernels = saved; }
};

}  // namespace

TEST(SamplerVoiceEquivalence, MatchesTheOldVoiceWithinMinus100dB) {
    auto looped = makeBuffer(2, 12000, true);
    auto oneShot = makeBuffer(2, 5000, false);
    auto mono = makeBuffer(1, 20000, true);
    KernelChoice restore;
    for (bool wide : {false, true}) {
        if (wide && !SamplerVoice::wideKernelsAvailable()) continue;
        SamplerVoice::useWideKernels = wide;
        for (const Case& c : cases) {
            // Fresh voices, settings and envelopes for every case, so changes such as a zero
            // release do not carry over.
            Pair p;
            c.play(p, looped.get(), oneShot.get(), mono.get());
            ASSERT_EQ(p.old.left.size(), p.now.left.size());
            // Two silent recordings would agree perfectly, so the reference has to have sounded.
            EXPECT_GT(peak(p.old.left), 0.1) << c.name;  // something to compare
            EXPECT_LT(maxDifference(p.old.left, p.now.left), kTolerance) << c.name << (wide ? " (AVX2)" : "");
            EXPECT_LT(maxDifference(p.old.right, p.now.right), kTolerance) << c.name << (wide ? " (AVX2)" : "");
            // Also requires both voices to have ended, or to be still playing, alike.
            EXPECT_EQ(p.old.v.noteNumber, p.now.v.noteNumber) << c.name;
        }
    }
}

// A filter ringing out into silence, and a sample of subnormal values: the filter's history is
// flushed to zero once it is inaudibly small, and the sampler renders subnormal input as silence,
// so nothing runs into slow subnormal arithmetic whatever mode the caller's thread is in.
TEST(SamplerVoiceEquivalence, NoSubnormalNumbersFromDecayOrInput) {
    auto isSubnormal = [](double x) { return std::fpclassify(x) == FP_SUBNORMAL; };
    auto b = std::make_unique<SampleBuffer>();
    b->init(kRate, 1, 4000);
    b->samples[0] = 1.0f;  // an impulse, then a silent loop
    b->noteFrequency = 261.626f;
    b->isLooping = true;
    // The loop begins past the impulse at frame 0, so wrapping does not excite the filter again.
    b->loopStartPoint = 100;
    b->loopEndPoint = 3900;
    Pair p;
    p.s.cutoffMultiple = 0.2f;
    p.s.resonance = 1.0f;
    // The sample's own frequency, so the read moves one sample frame per output frame.
    p.start(b.get(), 261.626f);
    p.render(60000);
    for (float x : p.now.left) ASSERT_FALSE(isSubnormal(x));
    const BiquadSection& f = p.now.v.leftFilter.section;
    // Compared with exact zero, since a tolerance would accept the tiny leftovers that the flush
    // is there to remove.
    for (double s : {f.x1, f.x2, f.y1, f.y2}) EXPECT_EQ(s, 0.0);

    BRCoreSampler sampler;
    sampler.init(kRate);
    // The smallest normal float is about 1.18e-38, so 1e-39 lies below it but is still not zero.
    std::vector<float> tiny(2000, 1e-39f);  // subnormal in single precision
    BRSampleDataDescriptor d{};
    d.sampleDescriptor = {60, 261.626f, 0, 127, -1, -1, true, 0, 0, 0, 0};
    d.sampleRate = kRate;
    d.channelCount = 1;
    d.sampleCount = static_cast<std::int32_t>(tiny.size());
    d.data = tiny.data();
    sampler.loadSampleData(d);
    sampler.buildKeyMap();
    // Switched on before the note so that the tiny input meets the filter as well.
    sampler.filterEnable = true;
    sampler.playNote(60, 127);
    std::vector<float> l(4096), r(4096);
    float* out[2] = {l.data(), r.data()};
    sampler.render(2, 4096, out);
    for (float x : l) ASSERT_FALSE(isSubnormal(x));
}
