/*
 * Both drums are wired once, in their constructors, by a shared helper; after that `play` only
 * retunes the filter and fires the program's trigger. Velocity reaches the sound through the
 * filter alone, since the envelopes in both programs start from 1 whatever the note.
 */
#include "brindle/generators/BRSynthDrums.hpp"

namespace {
// Returns the generator and hands the filter back through `filter`, replacing what it held. The
// kick then overrides both starting values, the snare only the cutoff.
std::shared_ptr<BROperationGenerator> drumProgram(const BROperationGenerator::OperationClosure& hit,
                                                  std::shared_ptr<BRMoogLadder>& filter) {
    auto generator = BROperationGenerator::create(hit);
    filter = BRMoogLadder::create(generator, 1000, 0.5);
    return generator;
}
}  // namespace

BRSynthKick::BRSynthKick(const std::optional<std::string>& midiInputName) : BRMIDIInstrument(midiInputName) {
    generator_ = drumProgram(
        [](const BROperationParameters&) {
            const auto trigger = BROperation::trigger();
            return BROperation::sineWave(BROperation::lineSegment(trigger, 120, 40, 0.03),
                                         BROperation::lineSegment(trigger, 1, 0, 0.3));
        },
        filter_);
    filter_->setCutoffFrequency(666);
    filter_->setResonance(0);
    setAvAudioUnit(filter_->avAudioUnit());
    generator_->start();
}

void BRSynthKick::play(std::uint8_t, std::uint8_t velocity, std::uint8_t, double) {
    const double v = static_cast<double>(velocity) / 127.0;
    // Velocity 127 gives 666 Hz with resonance 0, and velocity 0 gives 300 Hz with resonance 1:
    // softer hits are darker but ring more.
    filter_->setCutoffFrequency(v * 366 + 300);
    filter_->setResonance(1 - v);
    generator_->trigger(0);
}

void BRSynthKick::stop(std::uint8_t) {}

BRSynthSnare::BRSynthSnare(double duration, double resonance)
    : BRMIDIInstrument(std::nullopt), duration_(duration), resonance_(resonance) {
    generator_ = drumProgram(
        [duration](const BROperationParameters&) {
            return BROperation::whiteNoise(BROperation::lineSegment(BROperation::trigger(), 1, 0, duration));
        },
        filter_);
    filter_->setCutoffFrequency(1666);
    setAvAudioUnit(filter_->avAudioUnit());
    generator_->start();
}

void BRSynthSnare::play(std::uint8_t, std::uint8_t velocity, std::uint8_t, double) {
    // Velocity 127 gives 1900 Hz and 0 gives 300 Hz.
    cutoff_ = static_cast<double>(velocity) / 127.0 * 1600 + 300;
    filter_->setCutoffFrequency(cutoff_);
    generator_->trigger(0);
}

void BRSynthSnare::stop(std::uint8_t) {}
