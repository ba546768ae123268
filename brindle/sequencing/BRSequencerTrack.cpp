/*
 * Forwards transport, editing and property calls to one sequencer engine unit, which keeps the
 * time and sends the MIDI. Both `create` forms leave the track registered in the manager's
 * internal connections; the one with a target aims the unit afterwards. Calls on the unit are
 * guarded by a test of `internalAU_`, so without a unit they do nothing.
 */
#include "brindle/sequencing/BRSequencerTrack.hpp"

#include "brindle/internals/BRManager.hpp"
#include "brindle/internals/BRNodeUnit.hpp"
#include "brindle/internals/BRSettings.hpp"

std::shared_ptr<BRSequencerTrack> BRSequencerTrack::create() {
    std::shared_ptr<BRSequencerTrack> track(new BRSequencerTrack());
    track->rampDuration_ = BRSettings::rampDuration();
    BRInstantiateNodeUnit(track, [](const auto& self, auto unit) { self->internalAU_ = std::move(unit); });
    // The list is read, extended and handed back whole, so tracks already waiting stay in it and
    // the new one is last.
    auto waiting = BRManager::internalConnections();
    waiting.push_back(track);
    BRManager::setInternalConnections(std::move(waiting));
    return track;
}

std::shared_ptr<BRSequencerTrack> BRSequencerTrack::create(const std::shared_ptr<BRNode>& targetNode) {
    auto track = create();
    track->setTarget(targetNode);
    return track;
}

void BRSequencerTrack::setTarget(const std::shared_ptr<BRNode>& node) {
    // The node is kept even when there is no unit to aim. A null node, or one without an
    // AVAudioUnit, gives the engine a null target.
    targetNode_ = node;
    if (!internalAU_) return;
    auto unit = node ? node->avAudioUnit() : nullptr;
    internalAU_->setTarget(unit ? unit->auAudioUnit() : nullptr);
}

void BRSequencerTrack::setRampDuration(double seconds) {
    rampDuration_ = seconds;
    if (internalAU_) internalAU_->setRampDuration(seconds);
}

void BRSequencerTrack::play() {
    if (internalAU_) internalAU_->start();
}

void BRSequencerTrack::playFromStart() {
    if (!internalAU_) return;
    internalAU_->seekTo(0);
    internalAU_->start();
}

void BRSequencerTrack::playAfterDelay(double beats) {
    if (!internalAU_) return;
    // The delay is a negative position: 2 beats at 120 BPM and 44100 Hz start 44100 frames before
    // zero.
    internalAU_->seekTo(-beats);
    internalAU_->start();
}

void BRSequencerTrack::stop() {
    if (internalAU_) internalAU_->stop();
}

void BRSequencerTrack::rewind() {
    if (internalAU_) internalAU_->rewind();
}

void BRSequencerTrack::seek(double beat) {
    if (internalAU_) internalAU_->seekTo(beat);
}

void BRSequencerTrack::stopPlayingNotes() {
    if (internalAU_) internalAU_->stopPlayingNotes();
}

void BRSequencerTrack::add(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double position,
                           double duration) {
    // The unit takes the channel last, after position and duration.
    if (internalAU_) internalAU_->addMIDINote(noteNumber, velocity, position, duration, channel);
}

void BRSequencerTrack::add(BRMIDIStatus status, std::uint8_t data1, std::uint8_t data2, double position) {
    if (internalAU_) internalAU_->addMIDIEvent(status.byte, data1, data2, position);
}

void BRSequencerTrack::add(const BRMIDIEvent& event, double position) {
    // Checked before the bytes are indexed: {0xC0, 5} is dropped for its length, while {0xB3, 7,
    // 100, 0} passes without its fourth byte.
    if (event.data.size() < 3) return;
    const auto status = BRMIDIStatus::fromByte(event.data[0]);
    if (!status) return;
    add(*status, event.data[1], event.data[2], position);
}

void BRSequencerTrack::removeEvent(double position) {
    if (internalAU_) internalAU_->removeEvent(position);
}

void BRSequencerTrack::removeNote(double position) {
    if (internalAU_) internalAU_->removeNote(position);
}

void BRSequencerTrack::clear() {
    if (internalAU_) internalAU_->clear();
}
