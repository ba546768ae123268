#include "brindle/samplers/BRVoiceKernel.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "brindle/samplers/sampler/BRSamplerDSP.hpp"
#include "brindle/samplers/synth/BRSynthDSP.hpp"
#include "platform/testing/AllocationCounter.hpp"

namespace {

// Each kernel with the engine fields the shared behaviour reaches.
struct Subject {
    const char* name;
    std::function<std::unique_ptr<BRVoiceKernel>()> make;
    AUParameterAddress decay;
    AUParameterAddress rampDuration;
    std::function<float(BRVoiceKernel&)> engineDecay;
    std::function<float(BRVoiceKernel&)> engineVolume;
};

const Subject subjects[] = {
    {"sampler", [] { return std::make_unique<BRSamplerDSP>(); }, 12, 39,
     [](BRVoiceKernel& k) { return static_cast<BRSamplerDSP&>(k).sampler.getADSRDecayDurationSeconds(); },
     [](BRVoiceKernel& k) { return static_cast<BRSamplerDSP&>(k).sampler.masterVolume; }},
    {"synth", [] { return std::make_unique<BRSynthDSP>(); }, 7, 14,
     [](BRVoiceKernel& k) { return static_cast<BRSynthDSP&>(k).synth.getAmpDecayDurationSeconds(); },
     [](BRVoiceKernel& k) { return static_cast<BRSynthDSP&>(k).synth.masterVolume; }},
};

// Renders `frames` frames (at most 512) from sample time `time`, with optional events.
void render(BRVoiceKernel& k, std::uint32_t frames, std::int64_t time, const AURenderEvent* events = nullptr) {
    static auto out = AudioBufferListCreate(2, 512 * sizeof(float));
    for (std::uint32_t c = 0; c < 2; ++c) std::fill_n(AudioBufferListChannel(out.get(), c), 512, 0.0f);
    AudioTimeStamp ts{};
    ts.mSampleTime = static_cast<double>(time);
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    k.setBuffers(nullptr, out.get());
    AllocationCounter counter;
    k.processWithEvents(&ts, frames, events);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace

// However many changes come between two renders, the last one is read back and reaches the
// engine: at the next render while rendering, at once while render resources are not allocated.
TEST(BRVoiceKernel, TheLastOfManySettingsWinsRenderingOrNot) {
    for (const Subject& s : subjects) {
        for (bool allocated : {true, false}) {
            SCOPED_TRACE(std::string(s.name) + (allocated ? " allocated" : " not allocated"));
            auto k = s.make();
            if (allocated) k->init(2, 44100);
            for (int i = 1; i <= 1500; ++i) k->setParameter(s.decay, float(i) / 1000.0f, false);
            EXPECT_FLOAT_EQ(k->getParameter(s.decay), 1.5f);
            if (allocated) {
                render(*k, 64, 0);
            } else {
                EXPECT_NEAR(s.engineDecay(*k), 1.5f, 1e-3f);
                k->init(2, 44100);
                k->deinit();  // and back: still there
            }
            EXPECT_NEAR(s.engineDecay(*k), 1.5f, 1e-3f);
        }
    }
}

// A host's ramp event moves a ramped setting over the event's own length; a later change goes
// back to the kernel's ramp duration (0 here: at once).
TEST(BRVoiceKernel, AHostRampTakesTheEventsLength) {
    for (const Subject& s : subjects) {
        SCOPED_TRACE(s.name);
        auto k = s.make();
        k->init(2, 44100);
        k->setParameter(0, 0.0f, true);
        AURenderEvent ramp{};
        ramp.parameter.eventType = AURenderEventType::ParameterRamp;
        ramp.parameter.eventSampleTime = 0;
        ramp.parameter.parameterAddress = 0;
        ramp.parameter.value = 1.0f;
        ramp.parameter.rampDurationSampleFrames = 441;
        render(*k, 224, 0, &ramp);
        EXPECT_NEAR(s.engineVolume(*k), 208.0f / 441.0f, 1e-4f);  // read at the last chunk's start
        EXPECT_FLOAT_EQ(k->getParameter(0), 1.0f);
        render(*k, 256, 224);
        EXPECT_FLOAT_EQ(s.engineVolume(*k), 1.0f);

        k->setParameter(0, 0.25f, false);
        render(*k, 16, 480);
        EXPECT_FLOAT_EQ(s.engineVolume(*k), 0.25f);
    }
}

// The ramp duration becomes samples as a single-precision product of the seconds and the whole
// rate, truncated: 0.01 s is 441 samples at 44100 Hz (a double product gives 440.99999).
TEST(BRVoiceKernel, TheRampDurationIsTheSingleProductOfSecondsAndRate) {
    const struct {
        double rate;
        float seconds;
        std::int64_t samples;
    } cases[] = {{44100, 0.01f, 441}, {44100, 0.02f, 882}, {48000, 0.05f, 2400}, {48000, 0.01f, 480}};
    for (const Subject& s : subjects) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " " + std::to_string(c.samples));
            auto k = s.make();
            k->init(2, c.rate);
            k->setParameter(s.rampDuration, c.seconds, false);
            k->setParameter(0, 0.0f, true);
            k->setParameter(0, 1.0f, false);
            // The volume is read at the start of each 16-frame chunk, also in calls of 10 frames
            // (which must not allocate): up to the last chunk before the ramp's end.
            const std::int64_t last = (c.samples - 1) / 16 * 16;
            for (std::int64_t t = 0; t <= last; t += 10) render(*k, 10, t);
            EXPECT_FLOAT_EQ(s.engineVolume(*k), static_cast<float>(last) / static_cast<float>(c.samples));
        }
    }
}
