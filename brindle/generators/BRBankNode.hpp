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

// Triangle, square, sine and sawtooth of 4096 points.
std::vector<BRTable> BRDefaultFourTables();
// True for exactly four tables; otherwise logs that the class needs four.
bool BRCheckFourTables(const char* className, const std::vector<BRTable>& tables);

struct BRBankParameter {
    const char* identifier;
    AUParameterAddress address;
    // False where a write before set-up is only stored (the unit keeps its value).
    bool direct = true;
    // False where construction leaves the unit's own value.
    bool sentAtConstruction = true;
};

class BRBankNodeBase : public BRPolyphonicNode {
public:
    double rampDuration() const { return rampDuration_; }
    void setRampDuration(double seconds);

    // The channel is not used.
    void play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t channel) override;
    void stop(std::uint8_t noteNumber) override;
    using BRPolyphonicNode::play;

    // By position in the member's list (its own parameters, then the shared ones).
    double value(std::size_t index) const { return values_.at(index); }
    void setValue(std::size_t index, double value);
    std::shared_ptr<AUParameter> parameter(std::size_t index) const { return handles_.at(index); }
    // The position of an identifier of the list; one that is not there stops the program.
    std::size_t indexOf(std::string_view identifier) const;

    // The bank's seven after the member's own: envelope, pitch bend, vibrato depth and rate.
    static std::vector<BRBankParameter> withShared(std::vector<BRBankParameter> own);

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

// A value property of the member, found by its identifier.
#define BR_POLY_NODE_PROPERTY(property, Property)                                                       \
    double property() const { return value(indexOf(#property)); }                                      \
    void set##Property(double v) { setValue(indexOf(#property), v); }                                  \
    std::shared_ptr<AUParameter> property##Parameter() const { return parameter(indexOf(#property)); }

#define BR_BANK_SHARED_PROPERTIES                                  \
    BR_POLY_NODE_PROPERTY(attackDuration, AttackDuration)          \
    BR_POLY_NODE_PROPERTY(decayDuration, DecayDuration)            \
    BR_POLY_NODE_PROPERTY(sustainLevel, SustainLevel)              \
    BR_POLY_NODE_PROPERTY(releaseDuration, ReleaseDuration)        \
    BR_POLY_NODE_PROPERTY(pitchBend, PitchBend)                    \
    BR_POLY_NODE_PROPERTY(vibratoDepth, VibratoDepth)              \
    BR_POLY_NODE_PROPERTY(vibratoRate, VibratoRate)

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

// Four tables of one size (the unit has four slots). Any other number of tables is refused with a
// log line: construction then takes the default four, an assignment keeps the tables it has.
// Later tables replace the points that fit the size the unit recorded.
template <class Node, class Unit>
class BRFourTableBankNode : public BRBankNode<Node, Unit> {
public:
    const std::vector<BRTable>& waveformArray() const { return waveformArray_; }
    void setWaveformArray(std::vector<BRTable> tables) {
        if (!BRCheckFourTables(Node::typeName, tables)) return;
        waveformArray_ = std::move(tables);
        if (!this->internalAU()) return;
        for (std::size_t n = 0; n < waveformArray_.size(); ++n) {
            const BRTable& t = waveformArray_[n];
            const std::int64_t fit = std::min<std::int64_t>(t.count(), tableSize_);
            if (fit < t.count()) this->logTableTooLong(t.count(), fit);
            for (std::int64_t i = 0; i < fit; ++i)
                this->internalAU()->setWaveform(static_cast<std::uint32_t>(n), t[i], static_cast<std::uint32_t>(i));
        }
    }

protected:
    BRFourTableBankNode(std::vector<BRBankParameter> parameters, std::vector<double> values,
                        std::vector<BRTable> waveformArray)
        : BRBankNode<Node, Unit>(std::move(parameters), std::move(values)),
          waveformArray_(BRCheckFourTables(Node::typeName, waveformArray) ? std::move(waveformArray)
                                                                         : BRDefaultFourTables()) {}

private:
    void sendWaveData() override {
        for (std::size_t n = 0; n < waveformArray_.size(); ++n) {
            // The unit keeps one size for the four: that of the last table set up.
            tableSize_ = std::min<std::int64_t>(waveformArray_[n].count(), INT32_MAX);
            this->internalAU()->setupWaveform(static_cast<std::uint32_t>(n), static_cast<std::int32_t>(tableSize_));
            for (std::int64_t i = 0; i < tableSize_; ++i)
                this->internalAU()->setWaveform(static_cast<std::uint32_t>(n), waveformArray_[n][i],
                                                static_cast<std::uint32_t>(i));
        }
    }

    std::vector<BRTable> waveformArray_;
    std::int64_t tableSize_ = 0;
};
