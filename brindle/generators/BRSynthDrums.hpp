#pragma once
// Two synthesized drum voices: an operation program that sounds one hit per trigger, through a
// ladder low-pass set from each note's velocity. The note number is not used and releasing a note
// does nothing: each hit decays by itself. The drum's unit is the filter's, so connecting the drum
// connects the filter's output. Make them with `BRPolyphonicNode::make<T>(...)`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "brindle/filters/BRMoogLadder.hpp"
#include "brindle/midi/nodes/BRMIDIInstrument.hpp"
#include "brindle/operations/BROperationGenerator.hpp"

class BRSynthKick : public BRMIDIInstrument {
public:
    explicit BRSynthKick(const std::optional<std::string>& midiInputName = std::nullopt);

    const std::shared_ptr<BROperationGenerator>& generator() const { return generator_; }
    const std::shared_ptr<BRMoogLadder>& filter() const { return filter_; }

    using BRMIDIInstrument::play;
    using BRMIDIInstrument::stop;
    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) override;
    void stop(std::uint8_t noteNumber) override;

private:
    std::shared_ptr<BROperationGenerator> generator_;
    std::shared_ptr<BRMoogLadder> filter_;
};

class BRSynthSnare : public BRMIDIInstrument {
public:
    explicit BRSynthSnare(double duration = 0.143, double resonance = 0.0);
    // The burst's length is fixed into the program at construction.
    explicit BRSynthSnare(const std::optional<std::string>& midiInputName) = delete;

    const std::shared_ptr<BROperationGenerator>& generator() const { return generator_; }
    const std::shared_ptr<BRMoogLadder>& filter() const { return filter_; }
    double duration() const { return duration_; }
    double cutoff() const { return cutoff_; }
    // Stored only: the filter's resonance stays at its construction value.
    double resonance() const { return resonance_; }

    using BRMIDIInstrument::play;
    using BRMIDIInstrument::stop;
    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) override;
    void stop(std::uint8_t noteNumber) override;

private:
    std::shared_ptr<BROperationGenerator> generator_;
    std::shared_ptr<BRMoogLadder> filter_;
    double duration_ = 0.143;
    double cutoff_ = 1666;
    double resonance_ = 0;
};
