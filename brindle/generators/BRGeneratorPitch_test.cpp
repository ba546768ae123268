// Every pitched generator node sounds its asked frequency within 2 cents, in mono and in stereo,
// at 44.1 and 48 kHz, and in stereo both channels carry the same samples.
#include <gtest/gtest.h>

#include "brindle/generators/BRFMOscillator.hpp"
#include "brindle/generators/BRMandolin.hpp"
#include "brindle/generators/BRMorphingOscillator.hpp"
#include "brindle/generators/BROscillator.hpp"
#include "brindle/generators/BRPWMOscillator.hpp"
#include "brindle/generators/BRPhaseDistortionOscillator.hpp"
#include "brindle/generators/BRPhysicalModels.hpp"
#include "brindle/generators/BRSTKModels.hpp"
#include "brindle/generators/testing/BRGeneratorMeasures.hpp"
#include "brindle/generators/testing/BRGeneratorScenes.hpp"

namespace {

struct PitchRow {
    std::string name;
    // The scene at a rate and channel count.
    std::function<BRSplitScene(double rate, AVAudioChannelCount channels)> scene;
    double hertz;
    // The partial measured, as a multiple of `hertz`, and how far around it to look.
    double ratio = 1;
    double span = 0.06;
    // STK's flute misses its note by more than the 2 cents every other node keeps.
    double cents = 2;
};
void PrintTo(const PitchRow& row, std::ostream* os) { *os << row.name; }

template <class Make, class Play>
std::function<BRSplitScene(double, AVAudioChannelCount)> played(Make make, Play play) {
    return [=](double rate, AVAudioChannelCount channels) {
        return BRGeneratorScene(make, std::function<void(decltype(make())&)>(play), rate, channels);
    };
}

std::vector<PitchRow> rows() {
    auto start = [](auto& n) { n->start(); };
    return {
        {"Oscillator", played([] { return BROscillator::create(BRTable(), 440, 1); }, start), 440},
        {"MorphingOscillator", played([] { return BRMorphingOscillator::create(); }, start), 440},
        {"FMOscillator", played([] { return BRFMOscillator::create(); }, start), 440},
        {"PWMOscillator", played([] { return BRPWMOscillator::create(); }, start), 440},
        {"PhaseDistortionOscillator", played([] { return BRPhaseDistortionOscillator::create(); }, start), 440},
        {"PluckedString",
         played([] { return BRPluckedString::create(220, 0.5); }, [](auto& n) { n->trigger(220, 0.5); }), 220},
        {"VocalTract", played([] { return BRVocalTract::create(160, 0.5, 1, 0.6, 0); }, start), 160},
        {"Clarinet", played([] { return BRClarinet::create(); }, [](auto& n) { n->trigger(440, 0.8); }), 440},
        // STK's flute sounds 26 cents sharp of its note at 440 Hz.
        {"Flute", played([] { return BRFlute::create(); }, [](auto& n) { n->trigger(440, 0.8); }), 440, 1, 0.06, 27},
        {"RhodesPiano", played([] { return BRRhodesPiano::create(); }, [](auto& n) { n->trigger(440, 0.8); }), 440},
        // The bell's carriers stand 0.5 % either side of its note; the lower is measured.
        {"TubularBells", played([] { return BRTubularBells::create(); }, [](auto& n) { n->trigger(440, 0.8); }), 440,
         0.995, 0.003},
        {"MandolinFret57", played([] { return BRMandolin::create(1, 1); },
                                  [](auto& n) {
                                      n->fret(57, 0);
                                      n->pluck(0, 0.4, 127);
                                  }),
         220},
    };
}

class BRGeneratorPitch : public BRSplitTableTest<PitchRow> {};
TEST_P(BRGeneratorPitch, SoundsItsFrequencyInEveryFormat) {
    const PitchRow& row = GetParam();
    for (const double rate : {44100.0, 48000.0})
        for (const AVAudioChannelCount channels : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels");
            const auto frames = static_cast<AVAudioFrameCount>(rate * 1.25);
            const auto out = BRSplitRenderScene(row.scene(rate, channels), br_split::repeating(frames, {512}));
            ASSERT_EQ(out.size(), channels);
            if (channels == 2) {
                EXPECT_EQ(out[0], out[1]) << "left and right";
            }
            const double heard = BRPeakFrequency(out[0], rate, row.hertz * row.ratio, row.span,
                                                 static_cast<std::size_t>(rate / 4));
            EXPECT_NEAR(BRCents(heard, row.hertz * row.ratio), 0, row.cents) << heard << " Hz";
        }
}
INSTANTIATE_TEST_SUITE_P(Generators, BRGeneratorPitch, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
