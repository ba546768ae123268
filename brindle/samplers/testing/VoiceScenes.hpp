#pragma once
// Scenes of the sampler and synth kernels for the split-invariance and pitch tests. Notes and
// settings happen at fixed frames whatever the cycles: MIDI and parameter events of the sampler
// ride in the render events; the synth's notes, which come only between render calls, cut the
// call they fall in.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "brindle/samplers/core/EnsembleOscillator.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"
#include "brindle/samplers/synth/BRSynthDSP.hpp"
#include "brindle/testing/BRSplitInvariance.hpp"

namespace voice_scenes {

// A kernel at its first frame, rendering into `channels` channels: each call renders the next
// frames in one render call, but for `cut(from)`, the next frame after `from` a call must end at
// (or none); `before(from, to)` is called ahead of each render call covering [from, to) and
// answers the call's render events.
template <class Kernel>
struct KernelScene {
    Kernel dsp;
    int channels = 2;
    AudioBufferListPtr buffers;
    std::int64_t at = 0;
    std::function<const AURenderEvent*(std::int64_t, std::int64_t)> before;
    std::function<std::int64_t(std::int64_t)> cut = [](std::int64_t) { return INT64_MAX; };

    KernelScene(int channelCount, double rate, AVAudioFrameCount maximumFrames)
        : channels(channelCount), buffers(AudioBufferListCreate(static_cast<std::uint32_t>(channelCount),
                                                                maximumFrames * sizeof(float))) {
        dsp.init(channelCount, rate);
    }
    void render(AVAudioFrameCount frames, BRSplitFrames& out) {
        out.resize(static_cast<std::size_t>(channels));
        const std::int64_t end = at + frames;
        while (at < end) {
            const std::int64_t to = std::min(end, cut(at));
            const auto n = static_cast<std::uint32_t>(to - at);
            for (int c = 0; c < channels; ++c) std::fill_n(AudioBufferListChannel(buffers.get(), c), n, 0.0f);
            const AURenderEvent* events = before ? before(at, to) : nullptr;
            AudioTimeStamp ts{};
            ts.mSampleTime = static_cast<double>(at);
            ts.mFlags = kAudioTimeStampSampleTimeValid;
            dsp.setBuffers(nullptr, buffers.get());
            dsp.processWithEvents(&ts, n, events);
            for (int c = 0; c < channels; ++c)
                out[c].insert(out[c].end(), AudioBufferListChannel(buffers.get(), c),
                              AudioBufferListChannel(buffers.get(), c) + n);
            at = to;
        }
    }
};

// A harness scene of a kernel scene that `set` sets up.
template <class Kernel, class SetUp>
BRSplitScene kernelScene(SetUp set, int channels = 2, double rate = 44100) {
    return [=](AVAudioFrameCount maximumFrames) -> BRSplitRender {
        auto scene = std::make_shared<KernelScene<Kernel>>(channels, rate, maximumFrames);
        set(*scene);
        return [scene](AVAudioFrameCount frames, BRSplitFrames& out) { scene->render(frames, out); };
    };
}

inline AURenderEvent midi(std::int64_t time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    AURenderEvent e{};
    e.MIDI.eventSampleTime = time;
    e.MIDI.eventType = AURenderEventType::MIDI;
    e.MIDI.length = 3;
    e.MIDI.data[0] = status;
    e.MIDI.data[1] = d1;
    e.MIDI.data[2] = d2;
    return e;
}

inline AURenderEvent parameterRamp(std::int64_t time, AUParameterAddress address, float value, std::uint32_t frames) {
    AURenderEvent e{};
    e.parameter.eventSampleTime = time;
    e.parameter.eventType = AURenderEventType::ParameterRamp;
    e.parameter.parameterAddress = address;
    e.parameter.value = value;
    e.parameter.rampDurationSampleFrames = frames;
    return e;
}

// The events of `all` (sorted) inside [from, to), linked into `list`.
inline const AURenderEvent* eventsIn(const std::vector<AURenderEvent>& all, std::vector<AURenderEvent>& list,
                                     std::int64_t from, std::int64_t to) {
    list.clear();
    for (const AURenderEvent& e : all)
        if (e.head.eventSampleTime >= from && e.head.eventSampleTime < to) list.push_back(e);
    for (std::size_t i = 0; i < list.size(); ++i) list[i].head.next = i + 1 < list.size() ? &list[i + 1] : nullptr;
    return list.empty() ? nullptr : &list[0];
}

// A looping sample of `rootFrequency` (left a sine, right a cosine when stereo), one second at
// `rate`, rooted at note 69 and mapped to every key; the descriptor points into `data`.
struct Tone {
    std::vector<float> data;
    BRSampleDataDescriptor descriptor{};

    Tone(double rate, int channels, double rootFrequency = 440.0) {
        const int frames = static_cast<int>(rate);
        data.resize(static_cast<std::size_t>(channels) * frames);
        for (int i = 0; i < frames; ++i) {
            const double phase = 2.0 * M_PI * rootFrequency * i / rate;
            data[i] = static_cast<float>(0.5 * std::sin(phase));
            if (channels > 1) data[frames + i] = static_cast<float>(0.5 * std::cos(phase));
        }
        descriptor.sampleDescriptor = {69, static_cast<float>(rootFrequency), 0, 127, 0, 127, true, 0, 0, 0, 0};
        descriptor.sampleRate = static_cast<float>(rate);
        descriptor.channelCount = channels;
        descriptor.sampleCount = frames;
        descriptor.data = data.data();
    }
};

inline void loadTone(BRSamplerDSP& dsp, double rate, int channels, double rootFrequency = 440.0) {
    Tone tone(rate, channels, rootFrequency);
    doBRSamplerLoadData(&dsp, &tone.descriptor);
    doBRSamplerBuildKeyMap(&dsp);
}

// Envelopes on amplitude, filter and pitch, both vibratos, a mono glide from one note to the next,
// a release, and a ramped volume change, all off the 16-frame grid.
inline BRSplitScene samplerScene() {
    return kernelScene<BRSamplerDSP>([](KernelScene<BRSamplerDSP>& scene) {
        using P = BRSamplerParameter;
        BRSamplerDSP& dsp = scene.dsp;
        loadTone(dsp, 44100, 2, 261.6256);
        const std::pair<P, float> settings[] = {
            {P::attackDuration, 0.03f},      {P::holdDuration, 0.01f},        {P::decayDuration, 0.1f},
            {P::sustainLevel, 0.6f},         {P::releaseDuration, 0.08f},     {P::filterEnable, 1},
            {P::filterCutoff, 2},            {P::filterStrength, 6},          {P::filterAttackDuration, 0.02f},
            {P::filterDecayDuration, 0.1f},  {P::filterSustainLevel, 0.5f},   {P::filterReleaseDuration, 0.1f},
            {P::voiceVibratoDepth, 0.3f},    {P::voiceVibratoFrequency, 6},   {P::vibratoDepth, 0.2f},
            {P::vibratoFrequency, 5},        {P::pitchAttackDuration, 0.02f}, {P::pitchDecayDuration, 0.05f},
            {P::pitchADSRSemitones, 2},      {P::glideRate, 0.1f},            {P::monophonic, 1},
            {P::isGlideOn, 1},
        };
        for (const auto& [address, value] : settings)
            dsp.setParameter(static_cast<AUParameterAddress>(address), value, true);
        auto all = std::make_shared<std::vector<AURenderEvent>>(std::vector<AURenderEvent>{
            midi(37, 0x90, 60, 100), midi(6001, 0x90, 67, 90), parameterRamp(9005, 0, 0.5f, 2000),
            midi(15003, 0x80, 67, 0), midi(15003, 0x80, 60, 0)});
        auto list = std::make_shared<std::vector<AURenderEvent>>();
        scene.before = [all, list](std::int64_t from, std::int64_t to) { return eventsIn(*all, *list, from, to); };
    });
}

// Amplitude and filter envelopes, the vibrato, two notes and their releases, a ramped bend. The
// synth takes notes only between render calls: each note cuts the call it falls in.
inline BRSplitScene synthScene() {
    return kernelScene<BRSynthDSP>([](KernelScene<BRSynthDSP>& scene) {
        using P = BRSynthParameter;
        BRSynthDSP& dsp = scene.dsp;
        BrindleCore::EnsembleOscillator::seedPhaseGenerator(50);  // the ensembles' start phases
        dsp.init(2, 44100);
        const std::pair<P, float> settings[] = {
            {P::attackDuration, 0.03f},       {P::decayDuration, 0.1f},         {P::sustainLevel, 0.6f},
            {P::releaseDuration, 0.08f},      {P::filterAttackDuration, 0.02f}, {P::filterDecayDuration, 0.1f},
            {P::filterSustainLevel, 0.5f},    {P::filterReleaseDuration, 0.1f}, {P::filterStrength, 4},
            {P::filterCutoff, 2},             {P::vibratoDepth, 0.4f},
        };
        for (const auto& [address, value] : settings)
            dsp.setParameter(static_cast<AUParameterAddress>(address), value, true);
        struct Note {
            std::int64_t at;
            bool on;
            unsigned note;
        };
        static const Note notes[] = {{37, true, 60}, {5003, true, 64}, {12007, false, 60}, {15011, false, 64}};
        auto all = std::make_shared<std::vector<AURenderEvent>>(std::vector<AURenderEvent>{parameterRamp(7009, 1, 1.5f, 3000)});
        auto list = std::make_shared<std::vector<AURenderEvent>>();
        scene.before = [&dsp, all, list](std::int64_t from, std::int64_t to) {
            for (const Note& n : notes) {
                if (n.at != from) continue;
                if (n.on)
                    dsp.playNote(n.note, 100, 440.0f * std::exp2((static_cast<float>(n.note) - 69.0f) / 12.0f));
                else
                    dsp.stopNote(n.note, false);
            }
            return eventsIn(*all, *list, from, to);
        };
        scene.cut = [](std::int64_t from) {
            for (const Note& n : notes)
                if (n.at > from) return n.at;
            return std::int64_t{INT64_MAX};
        };
    });
}

}  // namespace voice_scenes

namespace voice_scenes {

// One held note, rendered in 512-frame cycles into `outputs` channels (1: the kernel's mono
// output); returns the first channel from `skip` frames on.
template <class Kernel, class Play>
std::vector<float> heldNote(Kernel& dsp, double rate, int outputs, std::uint32_t frames, std::uint32_t skip, Play play) {
    play();
    std::vector<float> out(frames);
    AudioBufferListPtr buffers = AudioBufferListCreate(static_cast<std::uint32_t>(outputs), 512 * sizeof(float));
    for (std::uint32_t at = 0; at < skip + frames; at += 512) {
        const std::uint32_t n = std::min<std::uint32_t>(512, skip + frames - at);
        for (int c = 0; c < outputs; ++c) std::fill_n(AudioBufferListChannel(buffers.get(), c), n, 0.0f);
        AudioTimeStamp ts{};
        ts.mSampleTime = static_cast<double>(at);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        dsp.setBuffers(nullptr, buffers.get());
        dsp.processWithEvents(&ts, n, nullptr);
        for (std::uint32_t i = 0; i < n; ++i)
            if (at + i >= skip) out[at + i - skip] = AudioBufferListChannel(buffers.get(), 0)[i];
    }
    (void)rate;
    return out;
}

// The sampler playing `note` from a 440 Hz sample recorded at 44.1 kHz, with `sampleChannels`.
inline std::vector<float> samplerNote(double rate, int outputs, int sampleChannels, unsigned note, std::uint32_t frames) {
    BRSamplerDSP dsp;
    dsp.init(outputs, rate);
    loadTone(dsp, 44100, sampleChannels);
    dsp.setParameter(static_cast<AUParameterAddress>(BRSamplerParameter::pitchADSRSemitones), 0, true);
    return heldNote(dsp, rate, outputs, frames, 4096, [&] { doBRSamplerPlayNote(&dsp, note, 100, 0); });
}

// The synth playing `frequency`.
inline std::vector<float> synthNote(double rate, int outputs, float frequency, std::uint32_t frames) {
    BRSynthDSP dsp;
    BrindleCore::EnsembleOscillator::seedPhaseGenerator(50);
    dsp.init(outputs, rate);
    return heldNote(dsp, rate, outputs, frames, 4096, [&] { dsp.playNote(69, 100, frequency); });
}

// The frequency of the strongest partial within 3 Hz of `near`: the peak of a Hann-windowed
// spectrum, searched in 0.1 Hz steps and refined by a parabola through the best three.
inline double strongestPartial(const std::vector<float>& x, double rate, double near) {
    const std::size_t n = x.size();
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) w[i] = x[i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
    auto magnitude = [&](double f) {
        // A rotating phasor instead of a sine and cosine per sample.
        const double d = 2 * M_PI * f / rate;
        const double c = std::cos(d), s = std::sin(d);
        double pr = 1, pi = 0, re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            re += w[i] * pr;
            im += w[i] * pi;
            const double t = pr * c - pi * s;
            pi = pr * s + pi * c;
            pr = t;
        }
        return std::log(std::hypot(re, im) + 1e-30);
    };
    double best = near - 3, bestLevel = -1e300;
    std::vector<double> levels;
    for (int k = 0; k <= 60; ++k) {
        const double f = near - 3 + 0.1 * k;
        levels.push_back(magnitude(f));
        if (levels.back() > bestLevel) bestLevel = levels.back(), best = f;
    }
    const int k = static_cast<int>(std::lround((best - (near - 3)) / 0.1));
    if (k <= 0 || k >= 60) return best;
    const double a = levels[k - 1], b = levels[k], c = levels[k + 1];
    const double denominator = a - 2 * b + c;
    return denominator < 0 ? best + 0.05 * (a - c) / denominator : best;
}

inline double cents(double measured, double asked) { return 1200.0 * std::log2(measured / asked); }

}  // namespace voice_scenes
