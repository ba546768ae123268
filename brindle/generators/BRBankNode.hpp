#pragma once
// The polyphonic generator nodes ("aumu"): a bank or filter-synth unit sounding one voice per
// note number, played by `play` and `stop`. The member's own parameters come first, then the
// seven shared ones (envelope, pitch bend, vibrato). A changed value goes through the unit's
// direct setter (clamped, at once) until the unit is set up, and through its parameter tree
// (ramped) afterwards; the node keeps the value as given. Note numbers above 127 are refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brindle/internals/BRComponent.hpp"
#include "brindle/internals/BRNode.hpp"
#include "brindle/kernels/synths/BRPolyphonicAudioUnit.hpp"
#include "brindle/tables/BRTable.hpp"
#include "platform/audiotoolbox/AUParameter.hpp"

struct BRBankParameter {
    const char* identifier;
    AUParameterAddress address;
};

class BRBankNodeBase : public BRPolyphonicNode {
public:
    static constexpr std::size_t kSharedCount = 7;

    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);

    // The channel is not used.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel) override;
    void stop(std::uint8_t noteNumber) override;
    using BRPolyphonicNode::play;

    double value(std::size_t index) const { return values_.at(index); }
    void setValue(std::size_t index, double value);
    std::shared_ptr<AUParameter> parameter(std::size_t index) const { return handles_.at(index); }

    double attackDuration() const { return shared(0); }
    void setAttackDuration(double v) { setShared(0, v); }
    double decayDuration() const { return shared(1); }
    void setDecayDuration(double v) { setShared(1, v); }
    double sustainLevel() const { return shared(2); }
    void setSustainLevel(double v) { setShared(2, v); }
    double releaseDuration() const { return shared(3); }
    void setReleaseDuration(double v) { setShared(3, v); }
    double pitchBend() const { return shared(4); }
    void setPitchBend(double v) { setShared(4, v); }
    double vibratoDepth() const { return shared(5); }
    void setVibratoDepth(double v) { setShared(5, v); }
    double vibratoRate() const { return shared(6); }
    void setVibratoRate(double v) { setShared(6, v); }

    // The shared seven in order, after the member's own.
    static std::vector<BRBankParameter> withShared(std::vector<BRBankParameter> own);
    // Attack, decay, sustain, release, bend, vibrato depth and rate as the members default them.
    static std::vector<double> sharedDefaults() { return {0.1, 0.1, 1, 0.1, 0, 0, 0}; }

protected:
    struct Key {
        explicit Key() = default;
    };
    BRBankNodeBase(std::vector<BRBankParameter> parameters, std::vector<double> values);

    // Registration has been done by the member; instantiates, adopts, sends the wave data,
    // looks the parameters up and sends every value through the direct setters.
    void setUp(const AudioComponentDescription& description);
    virtual std::shared_ptr<BRPolyphonicAudioUnit> adopt(const std::shared_ptr<AUAudioUnit>& unit) const = 0;
    virtual void sendWaveData() {}

    const std::shared_ptr<BRPolyphonicAudioUnit>& polyUnit() const { return unit_; }
    // Logs that only `fit` of `count` points reach a unit table.
    static void logTableTooLong(std::int64_t count, std::int64_t fit);

private:
    double shared(std::size_t k) const { return values_[values_.size() - kSharedCount + k]; }
    void setShared(std::size_t k, double v) { setValue(values_.size() - kSharedCount + k, v); }
    void sendDirect(std::size_t index, double value);

    std::vector<BRBankParameter> parameters_;
    std::vector<double> values_;
    std::vector<std::shared_ptr<AUParameter>> handles_;
    std::shared_ptr<BRPolyphonicAudioUnit> unit_;
    double rampDuration_;
};

// A member `Node` over its unit class `Unit`; `Node` names its `typeName` and `subtype`.
template <class Node, class Unit>
class BRBankNode : public BRBankNodeBase {
public:
    using BRAudioUnitType = Unit;
    static const AudioComponentDescription& ComponentDescription() {
        static const AudioComponentDescription desc = BRComponentDescription::instrument(Node::subtype);
        return desc;
    }
    std::shared_ptr<Unit> internalAU() const { return std::static_pointer_cast<Unit>(polyUnit()); }

protected:
    using BRBankNodeBase::BRBankNodeBase;

    template <class... Args>
    static std::shared_ptr<Node> makeNode(Args&&... args) {
        auto node = BRPolyphonicNode::make<Node>(Key{}, std::forward<Args>(args)...);
        BRComponent<Node>::registerComponent();
        node->setUp(ComponentDescription());
        return node;
    }
    std::shared_ptr<BRPolyphonicAudioUnit> adopt(const std::shared_ptr<AUAudioUnit>& unit) const override {
        return std::dynamic_pointer_cast<Unit>(unit);
    }
};

// A property of the member's own at `index` of its parameter list.
#define BR_BANK_PARAMETER(property, Property, index)          \
    double property() const { return value(index); }         \
    void set##Property(double v) { setValue(index, v); }     \
    std::shared_ptr<AUParameter> property##Parameter() const { return parameter(index); }

// One table given at construction; a later table replaces the points that fit the unit's table.
template <class Node, class Unit>
class BRSingleTableBankNode : public BRBankNode<Node, Unit> {
public:
    const std::optional<BRTable>& waveform() const { return waveform_; }

protected:
    BRSingleTableBankNode(std::vector<BRBankParameter> parameters, std::vector<double> values, BRTable waveform)
        : BRBankNode<Node, Unit>(std::move(parameters), std::move(values)), waveform_(std::move(waveform)) {}

    // The table rule: no resize, so the unit keeps the size of construction.
    void assignWaveform(std::optional<BRTable> table) {
        if (table && this->internalAU()) {
            const std::int64_t fit = std::min<std::int64_t>(table->count(), tableSize_);
            if (fit < table->count()) this->logTableTooLong(table->count(), fit);
            for (std::int64_t i = 0; i < fit; ++i)
                this->internalAU()->setWaveformValue((*table)[i], static_cast<std::uint32_t>(i));
        }
        waveform_ = std::move(table);
    }

private:
    void sendWaveData() override {
        tableSize_ = std::min<std::int64_t>(waveform_->count(), INT32_MAX);
        this->internalAU()->setupWaveform(static_cast<std::int32_t>(tableSize_));
        for (std::int64_t i = 0; i < tableSize_; ++i)
            this->internalAU()->setWaveformValue((*waveform_)[i], static_cast<std::uint32_t>(i));
    }

    std::optional<BRTable> waveform_;
    std::int64_t tableSize_ = 0;
};
