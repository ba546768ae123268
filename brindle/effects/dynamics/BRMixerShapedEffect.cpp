/*
 * Builds a dry and a wet path around a platform unit and keeps the node's stored values in step
 * with it. Setters clamp, store and then send; the mix is applied as the volumes of two gain
 * mixers. Starting and stopping change that mix and leave the graph connected, and only detaching
 * takes nodes out of the engine.
 */
#include "brindle/effects/dynamics/BRMixerShapedEffect.hpp"

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRSettings.hpp"
#include "platform/audiotoolbox/AudioUnit.hpp"

double BRWrapperClamp(double value, double lower, double upper) {
    if (value <= lower) return lower;
    if (value > upper) return upper;
    return value;
}

BRMixerShapedEffect::BRMixerShapedEffect(const AudioComponentDescription& unit, std::vector<BRWrappedParameter> table,
                                         std::vector<double> values, const std::shared_ptr<BRNode>& input)
    : table_(std::move(table)), values_(std::move(values)) {
    inputMixer_ = BRMixer::create();
    inputGain_ = BRMixer::create();
    // These two volumes match the initial `dryWetMix_` of 1: dry 1 − 1 = 0, wet 1.
    inputGain_->setVolume(0);
    mixer_ = BRMixer::create({inputGain_});
    effectGain_ = BRMixer::create();
    effectGain_->setVolume(1);
    if (input) input->BROutput::connect(inputMixer_);
    inputMixer_->BROutput::connect(std::vector<std::shared_ptr<BRMixer>>{inputGain_, effectGain_});
    internalEffect_ = std::make_shared<AVAudioUnitEffect>(unit);
    setAvAudioNode(mixer_->avAudioNode());
    auto engine = BRManager::engine();
    // The engine can connect only nodes attached to it, so this comes before the connections.
    engine->attach(internalEffect_);
    engine->connect(effectGain_->avAudioNode(), internalEffect_, BRSettings::audioFormat());
    engine->connect(internalEffect_, mixer_->avAudioNode(), BRSettings::audioFormat());
    for (std::size_t i = 0; i < values_.size(); ++i) send(i);
}

void BRMixerShapedEffect::send(std::size_t index) const {
    // `index` picks the row and the value together, so both vectors must have the same order and
    // `values_` must not be longer than the table.
    AudioUnitSetParameter(internalEffect_->audioUnit(), table_[index].id, kAudioUnitScope_Global, 0,
                          static_cast<AudioUnitParameterValue>(values_[index]), 0);
}

void BRMixerShapedEffect::setValue(std::size_t index, double v) {
    values_[index] = BRWrapperClamp(v, table_[index].lowerBound, table_[index].upperBound);
    send(index);
}

double BRMixerShapedEffect::unitValue(AudioUnitParameterID id) const {
    AudioUnitParameterValue v = 0;
    AudioUnitGetParameter(internalEffect_->audioUnit(), id, kAudioUnitScope_Global, 0, &v);
    return v;
}

void BRMixerShapedEffect::setDryWetMix(double mix) {
    dryWetMix_ = BRWrapperClamp(mix, 0, 1);
    // The two volumes add up to 1: a mix of 0.25 gives 0.75 dry and 0.25 wet.
    inputGain_->setVolume(1 - dryWetMix_);
    effectGain_->setVolume(dryWetMix_);
}

void BRMixerShapedEffect::start() {
    // Without this return, a start on a running node would replace its current mix with the one
    // saved by the last stop.
    if (isStarted_) return;
    setDryWetMix(lastKnownMix_);
    isStarted_ = true;
}

void BRMixerShapedEffect::stop() {
    // A second stop must not get past here: it would save the silenced mix of 0, and start() would
    // then restore silence on the wet path.
    if (!isStarted_) return;
    // Saved first, because the next call overwrites `dryWetMix_`.
    lastKnownMix_ = dryWetMix_;
    setDryWetMix(0);
    isStarted_ = false;
}

void BRMixerShapedEffect::detach() {
    stop();
    for (const auto& m : {inputMixer_, inputGain_, effectGain_, mixer_}) m->detach();
    if (internalEffect_->engine()) BRManager::engine()->detach(internalEffect_);
}
