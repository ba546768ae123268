/*
 * Builds two sampler layers, each with its own panner, blends them into one output, and passes
 * notes, controllers, pitch and sound settings on to them. Notes and controllers go straight to
 * each layer's MIDI unit with a frame offset. Settings arrive as normalized values, are turned
 * into plain units through the parameter's range, and are then set on the samplers. A layer's
 * pitch combines its detune, its semitone offset and the shared bend, so a change to one of them
 * recomputes and resends the whole.
 */
#include "tessaline/audio/GeneratorBank.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brindle/internals/BRHelpers.hpp"
#include "brindle/midi/BRMIDIStatus.hpp"
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"
#include "platform/foundation/NumberText.hpp"
#include "tessaline/audio/BaseParameter.hpp"
#include "tessaline/audio/InstrumentSFZReader.hpp"
#include "tessaline/presets/FileConstants.hpp"

namespace {
// Null when the sampler has no audio unit. The senders below test for that and skip the layer.
MusicDeviceComponent unitOf(const BRSampler& sampler) {
    const auto unit = sampler.avAudioUnit();
    return unit && unit->auAudioUnit() ? unit->audioUnit() : nullptr;
}

// A parameter's plain value through its own range and taper.
double plain(BaseParameter p, float x) { return p.denormalize(x); }

// Caps a large offset where a plain cast would wrap: 2^32 would become 0 and the event would play
// at once instead of late.
UInt32 offsetFrame(std::uint64_t offset) {
    return static_cast<UInt32>(std::min<std::uint64_t>(offset, std::numeric_limits<UInt32>::max()));
}

// A node skips a value equal to the one it sent last, but a wheel at a frame may have moved the
// kernel's since: the value always goes.
void sendNow(BRSampler& sampler, BRSamplerParameter parameter, double value) {
    const auto address = static_cast<AUParameterAddress>(parameter);
    // Knows just two parameters: anything other than pitchBend is compared and set as
    // vibratoDepth, so a third one needs its own case here.
    const double last = parameter == BRSamplerParameter::pitchBend ? sampler.pitchBend() : sampler.vibratoDepth();
    if (last != value) {
        if (parameter == BRSamplerParameter::pitchBend) sampler.setPitchBend(value);
        else sampler.setVibratoDepth(value);
    } else if (const auto handle = sampler.parameterHandle(address)) {
        // Example: the node last sent 2, then a bend at a frame moved the kernel to 5. Setting 2
        // again through the node would do nothing, so the value is written to the parameter
        // directly.
        handle->setValue(static_cast<AUValue>(value));
    }
}

// Bypasses the node, whose remembered value therefore stays as it was. This is the case that
// sendNow's second branch makes up for.
void sendAt(MusicDeviceComponent unit, BRSamplerParameter parameter, double value, std::uint64_t offset) {
    if (!unit) return;
    AudioUnitParameterEvent e;
    e.parameter = static_cast<AudioUnitParameterID>(parameter);
    e.eventValues.immediate = {offsetFrame(offset), static_cast<AudioUnitParameterValue>(value)};
    AudioUnitScheduleParameters(unit, &e, 1);
}
}  // namespace

GeneratorBank::GeneratorBank() : BRMIDIInstrument(std::string("Tessaline2000")) {
    // The instrument's layers: the sampler's defaults are the values they are made with.
    sampler1 = BRPolyphonicNode::make<BRSampler>();
    sampler2 = BRPolyphonicNode::make<BRSampler>();
    sampler1Panner = BRPanner::create(sampler1, 0);
    sampler2Panner = BRPanner::create(sampler2, 0);
    // As in Fatten, the balance 0 is stored and not applied, so the two layers enter at 0.5 each.
    oscBalancer = BRDryWetMixer::create(sampler1Panner, sampler2Panner, 0);
    sourceMixer = BRMixer::create({oscBalancer});
    sampler1->setMasterVolume(1);
    sampler2->setMasterVolume(1);
    setAvAudioNode(sourceMixer->avAudioNode());
    // Looked up once, after the samplers exist. Replacing a sampler later means taking its unit
    // again, or events would keep going to the old one.
    layer1Unit_ = unitOf(*sampler1);
    layer2Unit_ = unitOf(*sampler2);
}

// Maps the velocity into the layer's own window: 64 with a window of 20 to 100 gives 20 + 80 * 64
// / 127, about 60.3, sent as 60. The lower clamp is 1 because a note-on with velocity 0 means
// note-off. An incoming 0 is thus raised to a sounding note, so releases have to go through
// stopLayer.
void GeneratorBank::playLayer(std::uint8_t note, std::uint8_t velocity, std::uint8_t channel, std::uint64_t offset,
                              MIDIKeyRange range, double velocityMin, double velocityMax, MusicDeviceComponent unit,
                              EventSender send) {
    if (!range.contains(note) || !unit) return;
    const double v = velocityMin + (velocityMax - velocityMin) * double(velocity) / 127.0;
    const auto sent = static_cast<UInt32>(std::clamp(v, 1.0, 127.0));
    send(unit, BRMIDIStatus(BRMIDIStatusType::noteOn, channel).byte, note, sent, offsetFrame(offset));
}

// Doesn't test the key range: a note started before the range was changed must still get its
// note-off, or it would hang.
void GeneratorBank::stopLayer(std::uint8_t note, std::uint8_t channel, std::uint64_t offset, MusicDeviceComponent unit,
                              EventSender send) {
    if (!unit) return;
    send(unit, BRMIDIStatus(BRMIDIStatusType::noteOff, channel).byte, note, 0, offsetFrame(offset));
}

void GeneratorBank::playLayer1(std::uint8_t note, std::uint8_t velocity, std::uint8_t ch, std::uint64_t offset) {
    playLayer(note, velocity, ch, offset, sampler1Range, layer1VelocityMin, layer1VelocityMax, layer1Unit_, sendEvent_);
}

void GeneratorBank::playLayer2(std::uint8_t note, std::uint8_t velocity, std::uint8_t ch, std::uint64_t offset) {
    playLayer(note, velocity, ch, offset, sampler2Range, layer2VelocityMin, layer2VelocityMax, layer2Unit_, sendEvent_);
}

void GeneratorBank::stopLayer1(std::uint8_t note, std::uint8_t ch, std::uint64_t offset) {
    stopLayer(note, ch, offset, layer1Unit_, sendEvent_);
}

void GeneratorBank::stopLayer2(std::uint8_t note, std::uint8_t ch, std::uint64_t offset) {
    stopLayer(note, ch, offset, layer2Unit_, sendEvent_);
}

// Both layers receive the controller whatever their key ranges are, since it belongs to the
// channel and not to a note.
void GeneratorBank::controlLayers(std::uint8_t controller, std::uint8_t value, std::uint8_t ch, std::uint64_t offset) {
    const UInt32 status = BRMIDIStatus(BRMIDIStatusType::controllerChange, ch).byte;
    for (MusicDeviceComponent unit : {layer1Unit_, layer2Unit_})
        if (unit) sendEvent_(unit, status, controller, value, offsetFrame(offset));
}

void GeneratorBank::updatePitchBend() {
    sendNow(*sampler1, BRSamplerParameter::pitchBend, layer1Pitch());
    sendNow(*sampler2, BRSamplerParameter::pitchBend, layer2Pitch());
}

// The counterpart of updatePitchBend for a bend that must land on a given frame. The shared bend
// has to be set before the call, as the layer pitches are computed here.
void GeneratorBank::bendLayersAt(std::uint64_t offset) {
    sendAt(layer1Unit_, BRSamplerParameter::pitchBend, layer1Pitch(), offset);
    sendAt(layer2Unit_, BRSamplerParameter::pitchBend, layer2Pitch(), offset);
}

void GeneratorBank::setVibratoDepth(double semitones) {
    sendNow(*sampler1, BRSamplerParameter::vibratoDepth, semitones);
    sendNow(*sampler2, BRSamplerParameter::vibratoDepth, semitones);
}

void GeneratorBank::setVibratoDepthAt(double semitones, std::uint64_t offset) {
    sendAt(layer1Unit_, BRSamplerParameter::vibratoDepth, semitones, offset);
    sendAt(layer2Unit_, BRSamplerParameter::vibratoDepth, semitones, offset);
}

// Opens the database on each call, finds the row whose id matches x (20.0 looks for 20) and loads
// its file into the sampler. The definition is stored last, so after a failure it still describes
// the sound loaded before. NaN and infinity are refused before the conversion to an integer.
bool GeneratorBank::loadSound(float x, BRSampler& sampler, std::optional<SFZDefinition>& stored) {
    const auto folder = FileConstants::soundsFolderPath();
    if (!folder || !std::isfinite(x)) return false;
    const auto db = SFZCollectionFromDB::create(FileConstants::assetsBundleID, *folder, FileConstants::soundDatabaseName);
    if (!db || db->sfzs().empty()) return false;
    const SFZDefinition* found = sfzWithID(*db, saturatingInt64(x));
    if (!found || !loadSFZAndFixBackslash(sampler, found->url)) return false;
    // Copied because found points into db, which ends with this function.
    stored = *found;
    return true;
}

// The result is dropped: an unknown id or a failed load leaves the stored definition as it was and
// reports nothing.
void GeneratorBank::setLayer1Sound(float x) { loadSound(x, *sampler1, layer1SFZ); }
void GeneratorBank::setLayer2Sound(float x) { loadSound(x, *sampler2, layer2SFZ); }

// The detune is stored first because layer1Pitch reads it. With the semitone offset at +6, x =
// 0.25 means -0.5 and the layer is sent 5.5.
void GeneratorBank::setLayer1Detune(float x) {
    sampler1Detune = plain(BaseParameter::layer1Detune, x);
    sendNow(*sampler1, BRSamplerParameter::pitchBend, layer1Pitch());
}

void GeneratorBank::setLayer2Detune(float x) {
    sampler2Detune = plain(BaseParameter::layer2Detune, x);
    sendNow(*sampler2, BRSamplerParameter::pitchBend, layer2Pitch());
}

void GeneratorBank::setLayer1Semitone(float x) {
    sampler1SemitoneOffset = plain(BaseParameter::layer1Semi, x);
    sendNow(*sampler1, BRSamplerParameter::pitchBend, layer1Pitch());
}

void GeneratorBank::setLayer2Semitone(float x) {
    sampler2SemitoneOffset = plain(BaseParameter::layer2Semi, x);
    sendNow(*sampler2, BRSamplerParameter::pitchBend, layer2Pitch());
}

// From here on, each setter converts x once and hands the same plain value to both samplers, so
// the layers share one envelope and one filter setting. For example, 0.5 becomes a glide of 0.25.
void GeneratorBank::setGlide(float x) { setBoth(&BRSampler::setGlideRate, plain(BaseParameter::glideTime, x)); }
void GeneratorBank::setAttack(float x) { setBoth(&BRSampler::setAttackDuration, plain(BaseParameter::attack, x)); }
void GeneratorBank::setDecay(float x) { setBoth(&BRSampler::setDecayDuration, plain(BaseParameter::decay, x)); }
void GeneratorBank::setSustain(float x) { setBoth(&BRSampler::setSustainLevel, plain(BaseParameter::sustain, x)); }
// Tapered, so the middle of the knob is not the middle of the range: 0.5 gives about 2.85 in a
// range from 0.05 to 8.
void GeneratorBank::setRelease(float x) { setBoth(&BRSampler::setReleaseDuration, plain(BaseParameter::release, x)); }
void GeneratorBank::setFilterCutoff(float x) {
    setBoth(&BRSampler::setFilterCutoff, plain(BaseParameter::filterCutoff, x));
}
void GeneratorBank::setFilterResonance(float x) {
    setBoth(&BRSampler::setFilterResonance, plain(BaseParameter::filterRez, x));
}
void GeneratorBank::setFilterTracking(float x) {
    setBoth(&BRSampler::setKeyTrackingFraction, plain(BaseParameter::filterTracking, x));
}
void GeneratorBank::setFilterAttack(float x) {
    setBoth(&BRSampler::setFilterAttackDuration, plain(BaseParameter::filterAttack, x));
}
void GeneratorBank::setFilterDecay(float x) {
    setBoth(&BRSampler::setFilterDecayDuration, plain(BaseParameter::filterDecay, x));
}
void GeneratorBank::setFilterSustain(float x) {
    setBoth(&BRSampler::setFilterSustainLevel, plain(BaseParameter::filterSustain, x));
}
void GeneratorBank::setFilterRelease(float x) {
    setBoth(&BRSampler::setFilterReleaseDuration, plain(BaseParameter::filterRelease, x));
}
void GeneratorBank::setFilterStrength(float x) {
    setBoth(&BRSampler::setFilterStrength, plain(BaseParameter::filterStength, x));
}

// Takes the nodes out of the engine from the samplers towards the output mixer. The objects
// themselves stay owned by the bank. The list names its type because the pointers are of different
// classes and share just the base BRNode.
void GeneratorBank::detach() {
    for (BRNode* node : std::initializer_list<BRNode*>{sampler1.get(), sampler2.get(), sampler1Panner.get(),
                                                        sampler2Panner.get(), oscBalancer.get(), sourceMixer.get()})
        if (node) node->detach();
}
