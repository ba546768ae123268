/*
 * Drives a platform unit through a table in which a row and its stored value share one index.
 * Apart from the fixed pairs, everything reaches the unit through send(), which applies the row's
 * scale. Stopping and starting are ordinary setValue() calls on the mix row, so the other values
 * stay untouched.
 */
#include "brindle/effects/BRUnitMixEffect.hpp"

#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"
#include "brindle/internals/BRManager.hpp"

// The base is initialised first and copies the pointer before unit_ takes it by move. From there
// on only the members may be used, not the moved-from arguments.
BRUnitMixEffect::BRUnitMixEffect(std::shared_ptr<AVAudioUnitEffect> unit, std::vector<BRUnitMixParameter> table,
                                 std::vector<double> values, std::size_t mixIndex, double lastKnownMix,
                                 const std::shared_ptr<BRNode>& input,
                                 const std::vector<std::pair<AudioUnitParameterID, float>>& fixedBefore,
                                 const std::vector<std::pair<AudioUnitParameterID, float>>& fixedAfter)
    : BRNode(std::static_pointer_cast<AVAudioUnit>(unit), true), unit_(std::move(unit)), table_(std::move(table)),
      values_(std::move(values)), mixIndex_(mixIndex), lastKnownMix_(lastKnownMix) {
    if (input) input->BROutput::connect(BRInput::of(unit_));
    for (const auto& [id, v] : fixedBefore) unit_->setParameterValue(id, v);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const auto& p = table_[i];
        // Only a row that keeps its value is clamped here: a delay mix of 1.5 stays 1.5 in values_
        // and is sent as 1 × 100.
        send(i, p.keepsValueAsGiven ? BRWrapperClamp(values_[i], p.lowerBound, p.upperBound) : values_[i]);
    }
    for (const auto& [id, v] : fixedAfter) unit_->setParameterValue(id, v);
}

void BRUnitMixEffect::send(std::size_t index, double v) const {
    unit_->setParameterValue(table_[index].id, static_cast<float>(v * table_[index].scale));
}

void BRUnitMixEffect::setValue(std::size_t index, double v) {
    const auto& p = table_[index];
    const double clamped = BRWrapperClamp(v, p.lowerBound, p.upperBound);
    values_[index] = p.keepsValueAsGiven ? v : clamped;
    send(index, clamped);
}

void BRUnitMixEffect::start() {
    // A repeated start would otherwise overwrite a mix set since the last one.
    if (isStarted_) return;
    setValue(mixIndex_, lastKnownMix_);
    isStarted_ = true;
}

void BRUnitMixEffect::stop() {
    // A second stop would otherwise save the 0 written by the first as the mix to restore.
    if (!isStarted_) return;
    lastKnownMix_ = values_[mixIndex_];
    setValue(mixIndex_, 0);
    isStarted_ = false;
}

void BRUnitMixEffect::stopAndDetach() {
    stop();
    if (unit_->engine()) BRManager::engine()->detach(unit_);
}
