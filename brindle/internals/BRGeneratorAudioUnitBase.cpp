/*
 * Passes generator operations from the audio unit to its kernel. While there is no kernel, the
 * commands do nothing and the looping query answers false, so callers need no check of their own.
 * Nothing is remembered for a kernel that arrives later.
 */
#include "brindle/internals/BRGeneratorAudioUnitBase.hpp"

BRGeneratorAudioUnitBase::BRGeneratorAudioUnitBase(const AudioComponentDescription& desc,
                                                   AudioComponentInstantiationOptions options, bool clearOutputBuffer)
    : BRAudioUnitBase(desc, options, false, clearOutputBuffer) {}

void BRGeneratorAudioUnitBase::setupIndividualWaveform(std::uint32_t waveform, std::int32_t size) {
    if (_dsp) _dsp->setupIndividualWaveform(waveform, static_cast<std::uint32_t>(size));
}
// The kernel takes the index before the value, the reverse of the order here.
void BRGeneratorAudioUnitBase::setIndividualWaveform(std::uint32_t waveform, float value, std::uint32_t index) {
    if (_dsp) _dsp->setIndividualWaveformValue(waveform, index, value);
}
void BRGeneratorAudioUnitBase::trigger() {
    if (_dsp) _dsp->trigger();
}
void BRGeneratorAudioUnitBase::triggerFrequency(float frequency, float amplitude) {
    if (_dsp) _dsp->triggerFrequencyAmplitude(frequency, amplitude);
}
// The kernel takes the type as a float, which holds each value from 0 to 255 exactly.
void BRGeneratorAudioUnitBase::triggerType(std::uint8_t type, float amplitude) {
    if (_dsp) _dsp->triggerTypeAmplitude(static_cast<float>(type), amplitude);
}
// The result is the kernel's own state; no copy is kept here.
bool BRGeneratorAudioUnitBase::isLooping() const { return _dsp && _dsp->isLooping(); }
void BRGeneratorAudioUnitBase::toggleLooping() {
    if (_dsp) _dsp->toggleLooping();
}
void BRGeneratorAudioUnitBase::setTarget(AudioUnit target) {
    if (_dsp) _dsp->setTarget(target);
}
void BRGeneratorAudioUnitBase::addMIDIEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                            double beat) {
    if (_dsp) _dsp->addMIDIEvent(status, data1, data2, beat);
}
