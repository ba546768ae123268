/*
 * Keeps a bank node's parameter list, values and tree handles in step by position, and passes
 * writes and notes to the polyphonic unit. Construction creates no unit; setUp must follow once a
 * shared_ptr owns the node, and it instantiates the unit, sends wave data, then looks up handles
 * and sends values. Without a unit, values are still stored and notes start nothing.
 */
#include "brindle/generators/BRBankNode.hpp"

#include <cstdio>
#include <cstdlib>

#include "brindle/internals/AUParameterExt.hpp"
#include "brindle/internals/BRLog.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "brindle/kernels/synths/BRBankDSPKernel.hpp"
#include "platform/avfoundation/AVAudioUnitMIDIInstrument.hpp"

// Own parameters stay in front, so position and address differ: with one own parameter,
// attackDuration is at position 1.
std::vector<BRBankParameter> BRBankNodeBase::withShared(std::vector<BRBankParameter> own) {
    using K = BRBankDSPKernel;
    own.insert(own.end(), {{"attackDuration", K::attackDurationAddress},
                           {"decayDuration", K::decayDurationAddress},
                           {"sustainLevel", K::sustainLevelAddress},
                           {"releaseDuration", K::releaseDurationAddress},
                           {"pitchBend", K::pitchBendAddress},
                           {"vibratoDepth", K::vibratoDepthAddress},
                           {"vibratoRate", K::vibratoRateAddress}});
    return own;
}

BRBankNodeBase::BRBankNodeBase(std::vector<BRBankParameter> parameters, std::vector<double> values)
    : parameters_(std::move(parameters)), values_(std::move(values)), handles_(parameters_.size()),
      rampDuration_(BRSettings::rampDuration()) {
    // Missing values become 0 and surplus ones are dropped, so an index valid for parameters_ is
    // valid for values_ too.
    values_.resize(parameters_.size());
}

void BRBankNodeBase::setUp(const AudioComponentDescription& description) {
    std::weak_ptr<BROutput> weak = shared_from_this();
    // The code after this call reads unit_ at once, so it counts on the callback having run by
    // then.
    BRInstantiate(description, [&](std::shared_ptr<AVAudioUnit> avUnit, std::optional<NSError>) {
        if (!avUnit || weak.expired()) return;
        setAvAudioUnit(avUnit);
        setAvAudioNode(avUnit);
        setMidiInstrument(std::dynamic_pointer_cast<AVAudioUnitMIDIInstrument>(avUnit));
        // adopt casts to the member's unit class; a unit of another type gives null, which skips
        // the wave data and ends in the log line below.
        unit_ = adopt(avUnit->auAudioUnit());
        if (unit_) sendWaveData();
    });
    auto tree = unit_ ? unit_->parameterTree() : nullptr;
    if (!tree) {
        BRLog("Parameter Tree Failed");
        return;
    }
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        handles_[i] = AUParameterTreeExt::parameterForKey(*tree, parameters_[i].identifier);
        if (parameters_[i].sentAtConstruction) sendDirect(i, values_[i]);
    }
}

std::size_t BRBankNodeBase::indexOf(std::string_view identifier) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].identifier == identifier) return i;
    std::fprintf(stderr, "no parameter %.*s\n", static_cast<int>(identifier.size()), identifier.data());
    std::abort();
}

std::vector<BRTable> BRDefaultFourTables() {
    return {BRTable(BRTableType::triangle), BRTable(BRTableType::square), BRTable(BRTableType::sine),
            BRTable(BRTableType::sawtooth)};
}

bool BRCheckFourTables(const char* className, const std::vector<BRTable>& tables) {
    if (tables.size() == 4) return true;
    BRLog(std::string(className), " needs exactly 4 tables, not ", tables.size());
    return false;
}

void BRBankNodeBase::sendDirect(std::size_t index, double value) {
    // Callers must have checked unit_; the unit gets a float while values_ keeps the double.
    unit_->setDirectValue(parameters_[index].address, static_cast<float>(value), parameters_[index].identifier);
}

void BRBankNodeBase::setValue(std::size_t index, double v) {
    // at() throws for a bad index before the unchecked accesses below. An equal value is not sent
    // again.
    if (v != values_.at(index) && unit_) {
        if (unit_->isSetUp()) {
            if (handles_[index]) handles_[index]->setValue(static_cast<AUValue>(v));
        } else if (parameters_[index].direct) {
            sendDirect(index, v);
        }
    }
    // Stored whichever path was taken, even none, so the getter returns the value as given and not
    // the unit's clamped one.
    values_[index] = v;
}

void BRBankNodeBase::setRampDuration(double seconds) {
    if (unit_) unit_->setRampDuration(seconds);
    rampDuration_ = seconds;
}

void BRBankNodeBase::play(std::uint8_t noteNumber, std::uint8_t velocity, double frequency, std::uint8_t) {
    if (noteNumber > 127) {
        BRLog("Note number ", static_cast<int>(noteNumber), " is above 127; ignored");
        return;
    }
    if (unit_) unit_->startNote(noteNumber, velocity, static_cast<float>(frequency));
}

void BRBankNodeBase::stop(std::uint8_t noteNumber) {
    if (noteNumber > 127) {
        BRLog("Note number ", static_cast<int>(noteNumber), " is above 127; ignored");
        return;
    }
    if (unit_) unit_->stopNote(noteNumber);
}

void BRBankNodeBase::logTableTooLong(std::int64_t count, std::int64_t fit) {
    BRLog("A table of ", count, " points is longer than the unit's ", fit, "; only those are sent");
}
