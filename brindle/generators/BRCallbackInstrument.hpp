#pragma once
// A polyphonic node without sound of its own: notes played and stopped through it, and every
// three-byte MIDI event its unit renders, go to `callback`. The unit holds no callback until
// `callback` is first written.
#include <memory>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/sequencing/BRCallbackInstrumentAudioUnit.hpp"

class BRCallbackInstrument : public BRPolyphonicNode {
public:
    using BRAudioUnitType = BRCallbackInstrumentAudioUnit;
    using Callback = BRCallbackInstrumentAudioUnit::Callback;
    static constexpr const char* typeName = "BRCallbackInstrument";
    static const AudioComponentDescription& ComponentDescription();

    static std::shared_ptr<BRCallbackInstrument> create();
    ~BRCallbackInstrument() override;

    std::shared_ptr<BRCallbackInstrumentAudioUnit> internalAU() const { return unit_; }
    const Callback& callback() const { return callback_; }
    void setCallback(Callback callback);

    // The channel and the adjustment are not used; no frequency is looked up.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double perNoteAdjustment) override;
    void stop(std::uint8_t noteNumber) override;
    using BRPolyphonicNode::play;

    struct Key {
        explicit Key() = default;
    };
    explicit BRCallbackInstrument(Key) {}

private:
    std::shared_ptr<BRCallbackInstrumentAudioUnit> unit_;
    Callback callback_ = [](std::uint8_t, std::uint8_t, std::uint8_t) {};
};
