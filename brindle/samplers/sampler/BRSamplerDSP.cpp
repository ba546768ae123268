/*
 * Connects control threads to a BRCoreSampler that the render thread plays. Settings and note
 * frequencies are stored as latest values, notes and pedal moves are posted as events, and samples
 * are staged under a lock until a build publishes them as one set. The render thread collects all
 * of this in the takeUp and apply overrides, while MIDI from the render call acts on the engine
 * directly. Replaced sets travel back through retired_, and later loading calls delete them. The C
 * functions at the end check for a null kernel and forward.
 */
#include "brindle/samplers/sampler/BRSamplerDSP.hpp"

#include <array>

#include "brindle/internals/BRLog.hpp"
#include "brindle/samplers/core/MappedSample.hpp"
#include "brindle/samplers/core/MappedSampleSet.hpp"
#include "brindle/samplers/BRVoiceKernelValues.hpp"
#include "brindle/samplers/sampler/BRWavPackDecoder.hpp"
#include "platform/audiotoolbox/TakePending.hpp"

namespace {

using P = BRSamplerParameter;

constexpr AUParameterAddress addr(P p) { return static_cast<AUParameterAddress>(p); }

// Switches are stored as exactly 0 or 1. A new one belongs both here and in applySetting, or it
// would read back as the raw number that was set.
bool isSwitch(AUParameterAddress a) {
    switch (static_cast<P>(a)) {
        case P::filterEnable: case P::restartVoiceLFO: case P::loopThruRelease: case P::monophonic:
        case P::legato: case P::isOSC: case P::isVintageFilterADSR: case P::isJunoFilter: case P::isGlideOn:
            return true;
        default:
            return false;
    }
}

// These are cut to whole numbers: 442.9 is kept as 442, and -3 as 0.
bool isWhole(AUParameterAddress a) {
    return a == addr(P::oscWidth) || a == addr(P::userCutoff) || a == addr(P::keyATuning);
}

std::uint32_t toUInt32(float v) { return BRTruncatedUInt32(v); }

}  // namespace

// The base is given two addresses, the ramp duration and the resonance. The resonance reaches the
// engine converted from decibels: a setting of 6 arrives as about 0.501, which is 10^(-6/20).
BRSamplerDSP::BRSamplerDSP() : BRVoiceKernel(addr(P::rampDuration), addr(P::filterResonance)) {
    // The ramps get pointers into this kernel's own engine. That member is constructed after the
    // base class, so they are set up here in the body.
    BRCoreSampler& s = sampler;
    // Read in this order before each chunk; their values, not the engine's own, are the first.
    setUpRamps({{0, 1.0f, &s.masterVolume},
                {1, 0, &s.pitchBend},
                {2, 0, &s.vibratoDepth},
                {3, 5.0f, &s.vibratoFrequency},
                {4, 0, &s.voiceVibratoDepth},
                {5, 5.0f, &s.voiceVibratoFrequency},
                {6, 4.0f, &s.filterCutoff},
                {7, 20.0f, &s.filterStrength},
                {8, 0, &s.filterResonance},
                {26, 1.0f, &s.pitchADSRSemitones},
                {9, 0, &s.glideRate}});
    // The settings without a ramp go the other way: the engine's own values are copied out, so
    // that getParameter is right before anything has been set.
    setInitialValue(addr(P::sustainLevel), s.getADSRSustainFraction());
    setInitialValue(addr(P::filterSustainLevel), s.getFilterSustainFraction());
    setInitialValue(addr(P::pitchSustainLevel), s.getPitchSustainFraction());
    setInitialValue(addr(P::filterEnable), s.filterEnable);
    setInitialValue(addr(P::restartVoiceLFO), s.restartVoiceLFO);
    setInitialValue(addr(P::loopThruRelease), s.loopThruRelease);
    setInitialValue(addr(P::monophonic), s.isMonophonic);
    setInitialValue(addr(P::legato), s.isLegato);
    setInitialValue(addr(P::isOSC), s.isOSC);
    setInitialValue(addr(P::oscWidth), static_cast<float>(s.oscWidth));
    setInitialValue(addr(P::isVintageFilterADSR), s.isVintageFilterADSR);
    setInitialValue(addr(P::isJunoFilter), s.isJunoFilter);
    setInitialValue(addr(P::isGlideOn), s.isGlideOn);
    setInitialValue(addr(P::userCutoff), static_cast<float>(s.userCutoff));
    setInitialValue(addr(P::keyATuning), static_cast<float>(s.keyATuning));
    setInitialValue(addr(P::keyTracking), s.keyTrackingFraction);
    setInitialValue(addr(P::filterEnvelopeVelocityScaling), s.filterEnvelopeVelocityScaling);
    // Seeds the table with the engine's tuning, so a key map can be built before any
    // setNoteFrequency call. The values are left unmarked because the engine already has them.
    for (int n = 0; n < 128; ++n) noteFrequencies_.storeUnmarked(n, s.keyFrequencies()[n]);
}

// Deletes the sets waiting in the queue and one that was published but never taken; the set in use
// belongs to the engine. It takes no lock, so no other thread may still be using the kernel.
BRSamplerDSP::~BRSamplerDSP() {
    freeRetiredSets();
    delete pending_.exchange(nullptr);
}

// Gives the value that getParameter will report. A switch set to 0.6 reads back as 1, and one set
// to exactly 0.5 as 0.
float BRSamplerDSP::storedValue(AUParameterAddress a, float value) const {
    if (isSwitch(a)) return value > 0.5f ? 1.0f : 0.0f;
    if (isWhole(a)) return static_cast<float>(toUInt32(value));
    return value;
}

// Passes one stored setting to the engine. Addresses 0 to 9 and 26 fall to the default because
// their ramps write through the constructor's pointers; 39, the ramp duration, is no engine
// setting either.
void BRSamplerDSP::applySetting(AUParameterAddress a, float v) {
    BRCoreSampler& s = sampler;
    switch (static_cast<P>(a)) {
        case P::attackDuration: s.setADSRAttackDurationSeconds(v); break;
        case P::holdDuration: s.setADSRHoldDurationSeconds(v); break;
        case P::decayDuration: s.setADSRDecayDurationSeconds(v); break;
        case P::sustainLevel: s.setADSRSustainFraction(v); break;
        case P::releaseHoldDuration: s.setADSRReleaseHoldDurationSeconds(v); break;
        case P::releaseDuration: s.setADSRReleaseDurationSeconds(v); break;
        case P::filterAttackDuration: s.setFilterAttackDurationSeconds(v); break;
        case P::filterDecayDuration: s.setFilterDecayDurationSeconds(v); break;
        case P::filterSustainLevel: s.setFilterSustainFraction(v); break;
        case P::filterReleaseDuration: s.setFilterReleaseDurationSeconds(v); break;
        case P::filterEnable: s.filterEnable = v > 0.5f; break;
        case P::restartVoiceLFO: s.restartVoiceLFO = v > 0.5f; break;
        case P::pitchAttackDuration: s.setPitchAttackDurationSeconds(v); break;
        case P::pitchDecayDuration: s.setPitchDecayDurationSeconds(v); break;
        case P::pitchSustainLevel: s.setPitchSustainFraction(v); break;
        case P::pitchReleaseDuration: s.setPitchReleaseDurationSeconds(v); break;
        case P::loopThruRelease: s.loopThruRelease = v > 0.5f; break;
        case P::monophonic: s.isMonophonic = v > 0.5f; break;
        case P::legato: s.isLegato = v > 0.5f; break;
        case P::isOSC: s.isOSC = v > 0.5f; break;
        case P::oscWidth: s.oscWidth = toUInt32(v); break;
        case P::isVintageFilterADSR: s.isVintageFilterADSR = v > 0.5f; break;
        case P::isJunoFilter: s.isJunoFilter = v > 0.5f; break;
        case P::isGlideOn: s.isGlideOn = v > 0.5f; break;
        case P::userCutoff: s.userCutoff = toUInt32(v); break;
        case P::keyATuning: s.keyATuning = toUInt32(v); break;
        case P::keyTracking: s.keyTrackingFraction = v; break;
        case P::filterEnvelopeVelocityScaling: s.filterEnvelopeVelocityScaling = v; break;
        default: break;
    }
}

// Runs on the render thread, so it calls the engine directly instead of posting events.
void BRSamplerDSP::handleMIDIEvent(const AUMIDIEvent& e) {
    // Shorter messages, such as a two-byte program change, are ignored.
    if (e.length != 3) return;
    takeUpControl();  // an event due at the cycle's start comes before its first segment
    // Drops the channel, so all sixteen are treated alike: 0x91 becomes 0x90.
    const std::uint8_t status = e.data[0] & 0xF0;
    const std::uint8_t d1 = e.data[1], d2 = e.data[2];
    if (status == 0x90 && d1 < 128 && d2 < 128) {
        sampler.playNote(d1, d2, 0);  // velocity 0 releases the note
    } else if (status == 0x80 && d1 < 128) {
        // Not immediate: the note goes through its release.
        sampler.stopNote(d1, false);
    } else if (status == 0xB0) {
        switch (d1) {
            // Values 0 to 63 lift the pedal; 64 and above press it.
            case 64: sampler.sustainPedal(d2 > 63); break;
            case 120: sampler.allSoundOff(); break;
            // Releases what sounds; it must not mute the sampler until a reload.
            case 123: sampler.allNotesOff(); break;
            default: break;
        }
    }
}

// Plays back what the control side posted. The shared fields depend on the kind: flag means
// immediate for a stop and down for the pedal, and value is the pitch adjustment of a play.
void BRSamplerDSP::applyEvent(const BRVoiceEvent& e) {
    switch (e.kind) {
        case BRVoiceEvent::play: sampler.playNote(e.note, e.velocity, e.value); break;
        case BRVoiceEvent::stop: sampler.stopNote(e.note, e.flag); break;
        case BRVoiceEvent::pedal: sampler.sustainPedal(e.flag); break;
        case BRVoiceEvent::mute: sampler.stopAllVoices(); break;
        case BRVoiceEvent::unmute: sampler.restartVoices(); break;
    }
}

// Runs on the render thread and must neither wait for the lock nor free memory.
void BRSamplerDSP::takeUpLoading() {
    // Leaves the slot empty, so the set now belongs to this thread and publish can no longer
    // delete it.
    MappedSampleSet* next = takePending<MappedSampleSet*>(pending_, nullptr);
    if (!next) return;
    std::unique_ptr<MappedSampleSet> old = sampler.exchangeSampleSet(std::unique_ptr<MappedSampleSet>(next));
    // Each loading call empties the queue before it hands over a set, so it never fills; were it
    // full, the old set would be left unfreed rather than freed on the render thread.
    retired_.push(old.get());
    // Gives up ownership without deleting. Otherwise the set would be freed here, on the render
    // thread, and again by whoever pops it from the queue.
    old.release();
}

// Adds the note frequencies to the base's settings; only those changed since the last time are
// passed on.
void BRSamplerDSP::takeUpSettings() {
    BRVoiceKernel::takeUpSettings();
    noteFrequencies_.takeChanged(
        [this](std::size_t n, float hz) { sampler.setNoteFrequency(static_cast<int>(n), hz); });
}

// Loading side.

void BRSamplerDSP::freeRetiredSets() {
    // Each popped set belongs to this loop. Loading calls come here holding loading_, which keeps
    // the queue to one consumer at a time.
    MappedSampleSet* old = nullptr;
    while (retired_.pop(old)) delete old;
}

// The caller must hold loading_. After the queue is emptied, the render thread can retire at most
// two sets before the next loading call: one for a set already pending and one for this set.
void BRSamplerDSP::publish(std::unique_ptr<MappedSampleSet> set) {
    freeRetiredSets();
    // A set the render thread never took is superseded and freed here.
    delete pending_.exchange(set.release(), std::memory_order_acq_rel);
}

// Only stages the sample; it is heard after the next key map build. The sample is made before the
// lock is taken, so the lock covers little more than the list. Samples with the same data share
// one copy through the pool.
void BRSamplerDSP::loadSampleData(BRSampleDataDescriptor& d) {
    std::shared_ptr<MappedSample> sample = MappedSample::fromDescriptor(d, &pool_);
    std::lock_guard<std::mutex> lock(loading_);
    freeRetiredSets();
    staged_.push_back(std::move(sample));
}

// The caller's descriptor supplies the key range and loop points, the decoded file its rate and
// counts.
bool BRSamplerDSP::loadCompressedFile(const BRSampleFileDescriptor& d, std::string& error) {
    BRWavPackSamples decoded;
    if (!BRDecodeWavPackFile(d.path, decoded, error)) return false;
    BRSampleDataDescriptor data{};
    data.sampleDescriptor = d.sampleDescriptor;
    data.sampleRate = decoded.sampleRate;
    data.channelCount = decoded.channelCount;
    data.sampleCount = decoded.sampleCount;
    // The count is in frames: a stereo file of 300 frames holds 600 floats, left and right in
    // turn.
    data.isInterleaved = decoded.channelCount > 1;
    // Points into a local buffer, so the sample has to own its data by the time this function
    // returns.
    data.data = decoded.data.data();
    loadSampleData(data);
    return true;
}

// Needs no build: the empty set is published at once. The old samples are freed later, by a
// loading call made after the render thread has swapped sets.
void BRSamplerDSP::unloadAllSamples() {
    std::lock_guard<std::mutex> lock(loading_);
    staged_.clear();
    publish(std::make_unique<MappedSampleSet>());
}

// Stores the value for the render thread. A key map that is already built keeps its old table, so
// build again to bring the change into it.
void BRSamplerDSP::setNoteFrequency(int noteNumber, float frequency) {
    if (noteNumber < 0 || noteNumber > 127) return;
    noteFrequencies_.store(static_cast<std::size_t>(noteNumber), frequency);
    applyWhileIdle();
}

// Common part of both key map builds. It copies the frequencies, fills and maps a new set under
// the lock, and publishes it only when complete, so the render thread never sees a half-built one.
template <class Build>
void BRSamplerDSP::buildSet(Build&& build) {
    std::array<float, 128> frequencies;
    for (std::size_t n = 0; n < frequencies.size(); ++n) frequencies[n] = noteFrequencies_.load(n);
    std::lock_guard<std::mutex> lock(loading_);
    auto set = std::make_unique<MappedSampleSet>();
    // Copied, not moved, so staging adds up: load A, build, load B, build gives a set with both.
    // Only unloadAllSamples clears the list.
    set->samples = staged_;
    build(*set, frequencies);
    publish(std::move(set));
}

void BRSamplerDSP::buildSimpleKeyMap() {
    buildSet([](MappedSampleSet& set, const std::array<float, 128>& f) { set.buildSimpleKeyMap(f); });
}

void BRSamplerDSP::buildKeyMap() {
    buildSet([](MappedSampleSet& set, const std::array<float, 128>& f) { set.buildKeyMap(f); });
}

// Goes through setParameter, so reading address 27 back agrees with the engine.
void BRSamplerDSP::setLoopThruRelease(bool thruRelease) {
    setParameter(addr(P::loopThruRelease), thruRelease ? 1.0f : 0.0f, false);
}

// The fields follow BRVoiceEvent's order: kind, flag, note, velocity, value. The flag means
// nothing for a play.
void BRSamplerDSP::playNote(unsigned noteNumber, unsigned velocity, double adjustment) {
    post({BRVoiceEvent::play, false, noteNumber, velocity, adjustment});
}

void BRSamplerDSP::stopNote(unsigned noteNumber, bool immediate) {
    post({BRVoiceEvent::stop, immediate, noteNumber});
}

// Silence lasts until restartVoices posts the matching unmute; notes posted in between do not lift
// it.
void BRSamplerDSP::stopAllVoices() { post({BRVoiceEvent::mute}); }

void BRSamplerDSP::restartVoices() { post({BRVoiceEvent::unmute}); }

void BRSamplerDSP::sustainPedal(bool down) { post({BRVoiceEvent::pedal, down}); }

// The C interface.

namespace {
// The pointer must be to a BRSamplerDSP; a cast from void* checks nothing.
BRSamplerDSP* kernel(void* dsp) { return static_cast<BRSamplerDSP*>(dsp); }
}  // namespace

extern "C" {

// Neither argument is used: rate and channel count come with init. The caller owns the result.
void* createBRSamplerDSP(int, double) { return new BRSamplerDSP(); }

void doBRSamplerLoadData(void* dsp, BRSampleDataDescriptor* d) {
    if (dsp && d) kernel(dsp)->loadSampleData(*d);
}

// A failure ends in the log, not with the caller, and a null path is logged as "nil".
void doBRSamplerLoadCompressedFile(void* dsp, BRSampleFileDescriptor* d) {
    if (!dsp || !d) return;
    std::string error;
    if (!kernel(dsp)->loadCompressedFile(*d, error))
        BRLog("Wavpack error loading " + std::string(d->path ? d->path : "nil") + ": " + error,
              BRLogHandle::fileHandling(), OSLogType::error);
}

void doBRSamplerUnloadAllSamples(void* dsp) {
    if (dsp) kernel(dsp)->unloadAllSamples();
}
void doBRSamplerSetNoteFrequency(void* dsp, int noteNumber, float noteFrequency) {
    if (dsp) kernel(dsp)->setNoteFrequency(noteNumber, noteFrequency);
}
void doBRSamplerBuildSimpleKeyMap(void* dsp) {
    if (dsp) kernel(dsp)->buildSimpleKeyMap();
}
void doBRSamplerBuildKeyMap(void* dsp) {
    if (dsp) kernel(dsp)->buildKeyMap();
}
void doBRSamplerSetLoopThruRelease(void* dsp, bool value) {
    if (dsp) kernel(dsp)->setLoopThruRelease(value);
}
void doBRSamplerPlayNote(void* dsp, std::uint32_t noteNumber, std::uint32_t velocity, double adjustment) {
    if (dsp) kernel(dsp)->playNote(noteNumber, velocity, adjustment);
}
void doBRSamplerStopNote(void* dsp, std::uint32_t noteNumber, bool immediate) {
    if (dsp) kernel(dsp)->stopNote(noteNumber, immediate);
}
void doBRSamplerStopAllVoices(void* dsp) {
    if (dsp) kernel(dsp)->stopAllVoices();
}
void doBRSamplerRestartVoices(void* dsp) {
    if (dsp) kernel(dsp)->restartVoices();
}
void doBRSamplerSustainPedal(void* dsp, bool pedalDown) {
    if (dsp) kernel(dsp)->sustainPedal(pedalDown);
}

}  // extern "C"
