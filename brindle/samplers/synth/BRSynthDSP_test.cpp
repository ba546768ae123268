/*
 * Drives the kernel directly, without a unit or node, and checks parameter handling, ramp timing
 * and note input. renderPeak makes one render call and returns the loudest absolute sample across
 * the channels, so the tests can tell sound from silence.
 */
#include "brindle/samplers/synth/BRSynthDSP.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/AllocationCounter.hpp"

namespace {

float renderPeak(BRSynthDSP& dsp, AudioBufferList* out, std::uint32_t frames, const AURenderEvent* events = nullptr,
                 std::size_t* allocations = nullptr) {
    // Cleared so that samples of an earlier render cannot count towards the peak.
    for (std::uint32_t c = 0; c < out->mNumberBuffers; ++c) std::fill_n(AudioBufferListChannel(out, c), frames, 0.0f);
    AudioTimeStamp ts{};
    dsp.setBuffers(nullptr, out);
    {
        // The counter's scope holds just the render call.
        AllocationCounter counter;
        dsp.processWithEvents(&ts, frames, events);
        if (allocations) *allocations = counter.count();
    }
    float peak = 0;
    for (std::uint32_t c = 0; c < out->mNumberBuffers; ++c)
        for (std::uint32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(AudioBufferListChannel(out, c)[i]));
    return peak;
}

}  // namespace

TEST(BRSynthDSP, ParametersRampsAndReadBack) {
    BRSynthDSP dsp;
    dsp.init(2, 48000);
    // 0.05 s at 48000 Hz gives the 2400-sample ramp checked below.
    dsp.setParameter(14, 0.05f, false);
    EXPECT_NEAR(dsp.getParameter(14), 0.05f, 1e-6f);
    dsp.setParameter(5, 20, true);
    EXPECT_FLOAT_EQ(dsp.getParameter(5), 20);
    dsp.setParameter(4, 100, false);
    // An unknown address reads as 0.
    EXPECT_FLOAT_EQ(dsp.getParameter(99), 0);
    auto out = AudioBufferListCreate(2, 1200 * sizeof(float));
    // 1200 frames are 75 chunks of 16, so the last one starts at 74 * 16 = 1184. The tolerance of
    // 0.5 is smaller than one chunk's step of about 0.67.
    renderPeak(dsp, out.get(), 1200);
    EXPECT_NEAR(dsp.synth.filterResonance, 0.1f, 1e-6f);
    // Halfway through a 2400-sample ramp (read at the last chunk start, 1184).
    EXPECT_NEAR(dsp.synth.filterStrength, 100.0f * 1184 / 2400, 0.5f);
}

TEST(BRSynthDSP, NotesComeOnlyThroughTheCInterface) {
    BRSynthDSP dsp;
    dsp.init(2, 44100);
    auto out = AudioBufferListCreate(2, 512 * sizeof(float));
    AURenderEvent on{};
    on.MIDI.eventType = AURenderEventType::MIDI;
    on.MIDI.length = 3;
    // A note-on for note 60 at full velocity, which must produce no sound.
    on.MIDI.data[0] = 0x90;
    on.MIDI.data[1] = 60;
    on.MIDI.data[2] = 127;
    EXPECT_EQ(renderPeak(dsp, out.get(), 512, &on), 0.0f);
    doBRSynthPlayNote(&dsp, 60, 127, 261.6f);
    // Starts at 1 so that the zero check fails if the helper leaves it unwritten.
    std::size_t allocations = 1;
    EXPECT_GT(renderPeak(dsp, out.get(), 512, nullptr, &allocations), 0.01f);
    EXPECT_EQ(allocations, 0u);
    doBRSynthStopNote(&dsp, 60, true);
    // The voice may still ramp out in this block, so silence is required only from the next one.
    renderPeak(dsp, out.get(), 512);
    EXPECT_EQ(renderPeak(dsp, out.get(), 512), 0.0f);
}
