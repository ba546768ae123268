// The sampler and synth kernels sound at the pitch they are asked for, in mono and in stereo, at
// 44.1 and 48 kHz.
#include <gtest/gtest.h>

#include "brindle/samplers/testing/VoiceScenes.hpp"
#include "platform/testing/SignalMeasures.hpp"

using namespace voice_scenes;

// The sampler is tried with mono and stereo samples on top of rate and output count, so it runs
// eight times and the synth four.
TEST(VoicePitch, SamplerAndSynthSoundAtTheAskedPitchInEveryFormat) {
    for (double rate : {44100.0, 48000.0}) {
        for (int outputs : {1, 2}) {
            for (int sampleChannels : {1, 2}) {
                SCOPED_TRACE("sampler " + std::to_string(int(rate)) + " Hz, " + std::to_string(outputs) +
                             " outputs, sample of " + std::to_string(sampleChannels));
                const std::uint32_t frames = static_cast<std::uint32_t>(rate);
                const std::vector<float> x = samplerNote(rate, outputs, sampleChannels, 76, frames);
                // Note 76 lies 7 semitones above note 69 at 440 Hz, so 440 * 2^(7/12) is about
                // 659.26 Hz.
                const double asked = 440.0 * std::exp2(7.0 / 12.0);
                // Two cents there is about 0.76 Hz.
                EXPECT_NEAR(cents(signal_measures::frequency(x.data(), int(frames), rate), asked), 0.0, 2.0);
            }
            SCOPED_TRACE("synth " + std::to_string(int(rate)) + " Hz, " + std::to_string(outputs) + " outputs");
            // Three seconds are rendered, 132300 frames at 44100 Hz, against one second for the
            // sampler.
            const std::vector<float> x = synthNote(rate, outputs, 440.0f, static_cast<std::uint32_t>(3 * rate));
            EXPECT_NEAR(cents(strongestPartial(x, rate, 440.0), 440.0), 0.0, 2.0);
        }
    }
}
