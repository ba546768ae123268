/*
 * Passes transport calls and edits on to a list of tracks, each of which may have an engine unit.
 * Tempo, looping and playing state are set on all units but read from the first track, so a track
 * changed on its own can differ from what the sequencer reports. Loading a MIDI file fills the
 * tracks already in the list and makes no new ones, so tracks have to be added first.
 */
#include "brindle/sequencing/BRSequencer.hpp"

#include <algorithm>
#include <string>

#include "brindle/internals/BRLog.hpp"

BRSequencer::BRSequencer(const std::optional<std::vector<std::shared_ptr<BRNode>>>& targetNodes) {
    if (!targetNodes) {
        BRLog("no nodes connected to sequencer at init - be sure to connect some via addTrack");
        return;
    }
    for (const auto& node : *targetNodes) {
        auto track = BRSequencerTrack::create();
        track->setTarget(node);
        tracks.push_back(std::move(track));
    }
}

BRSequencer::BRSequencer(const std::shared_ptr<BRNode>& targetNode)
    : BRSequencer(std::vector<std::shared_ptr<BRNode>>{targetNode}) {}

// The tracks must exist before the load, or the file's tracks are all dropped. Virtual calls made
// during construction reach this class's versions, not a subclass's overrides.
BRSequencer::BRSequencer(const URL& fromURL, const std::optional<std::vector<std::shared_ptr<BRNode>>>& targetNodes)
    : BRSequencer(targetNodes) {
    load(fromURL);
}

// Skips null tracks and tracks without a unit, so a broadcast call does nothing for them.
template <class F>
void BRSequencer::forEachUnit(F&& f) const {
    for (const auto& track : tracks)
        if (track && track->internalAU()) f(*track->internalAU());
}

double BRSequencer::tempo() const {
    if (tracks.empty() || !tracks.front()->internalAU()) return 0;
    return tracks.front()->internalAU()->tempo();
}

void BRSequencer::setTempo(double bpm) {
    forEachUnit([&](BRSequencerEngine& u) { u.setTempo(bpm); });
}

double BRSequencer::length() const {
    if (tracks.empty()) return 0;
    // `first` lets the first track set the minimum; otherwise the starting 0 would always win. A
    // track without a unit counts as 0 and so brings the result down to 0.
    double smallest = 0;
    bool first = true;
    for (const auto& track : tracks) {
        const double l = track && track->internalAU() ? track->internalAU()->length() : 0;
        if (first || l < smallest) smallest = l;
        first = false;
    }
    return smallest;
}

void BRSequencer::setLength(double beats) {
    forEachUnit([&](BRSequencerEngine& u) { u.setLength(beats); });
}

bool BRSequencer::loopEnabled() const {
    return !tracks.empty() && tracks.front()->internalAU() && tracks.front()->internalAU()->loopEnabled();
}

void BRSequencer::setLoopEnabled(bool enabled) {
    forEachUnit([&](BRSequencerEngine& u) { u.setLoopEnabled(enabled); });
}

bool BRSequencer::isPlaying() const {
    return !tracks.empty() && tracks.front()->internalAU() && tracks.front()->internalAU()->isPlaying();
}

void BRSequencer::play() {
    forEachUnit([](BRSequencerEngine& u) { u.start(); });
}

void BRSequencer::playFromStart() {
    forEachUnit([](BRSequencerEngine& u) {
        u.seekTo(0);
        u.start();
    });
}

void BRSequencer::playAfterDelay(double beats) {
    forEachUnit([&](BRSequencerEngine& u) {
        // A delay of 2 starts the unit at beat -2, so it reaches beat 0 two beats later.
        u.seekTo(-beats);
        u.start();
    });
}

void BRSequencer::stop() {
    forEachUnit([](BRSequencerEngine& u) { u.stop(); });
}

void BRSequencer::pause() { stop(); }

void BRSequencer::rewind() {
    forEachUnit([](BRSequencerEngine& u) { u.rewind(); });
}

void BRSequencer::seek(double beat) {
    forEachUnit([&](BRSequencerEngine& u) { u.seekTo(beat); });
}

// Compares as signed numbers, so a negative index is refused and not turned into a huge one. With
// two tracks, 0 and 1 pass and 2 is logged.
bool BRSequencer::checkIndex(std::int64_t trackIndex) const {
    const auto count = static_cast<std::int64_t>(tracks.size());
    if (trackIndex >= 0 && trackIndex < count) return true;
    BRLog("Track index " + std::to_string(trackIndex) + " out of range (sequencer has " + std::to_string(count) +
          " tracks)");
    return false;
}

void BRSequencer::add(std::uint8_t noteNumber, std::uint8_t velocity, std::uint8_t channel, double position,
                      double duration, std::int64_t trackIndex) {
    if (!checkIndex(trackIndex)) return;
    tracks[static_cast<std::size_t>(trackIndex)]->add(noteNumber, velocity, channel, position, duration);
}

void BRSequencer::add(const BRMIDIEvent& event, double position, std::int64_t trackIndex) {
    if (!checkIndex(trackIndex)) return;
    tracks[static_cast<std::size_t>(trackIndex)]->add(event, position);
}

void BRSequencer::clear() {
    for (const auto& track : tracks)
        if (track) track->clear();
}

void BRSequencer::load(const URL& midiFileURL) { load(BRMIDIFile(midiFileURL)); }

void BRSequencer::load(const BRMIDIFile& midiFile) {
    const auto fileTracks = midiFile.tracks();
    const auto n = static_cast<std::int64_t>(tracks.size());
    const auto f = static_cast<std::int64_t>(fileTracks.size());
    // Both texts are kept as users' logs know them, although the first reads backwards.
    if (n < f) BRLog("Error: Track count and file track count do not match, dropped " + std::to_string(f - n) +
                     " tracks");
    if (f < n) BRLog("Error: Track count less than file track count, ignoring " + std::to_string(n - f) + " nodes");
    // Pairs tracks by position in both lists: three file tracks on two sequencer tracks fill both
    // and drop the third. Sequencer tracks beyond the file's keep their events.
    for (std::int64_t i = 0; i < std::min(n, f); ++i) {
        const auto& track = tracks[static_cast<std::size_t>(i)];
        const auto& fileTrack = fileTracks[static_cast<std::size_t>(i)];
        // Lives until the end of this pass of the loop, so the clearing, the new events and the
        // length all fall inside one batch. It stays empty for a track without a unit.
        std::optional<BRSequencerEngineDSPKernel::EditBatch> batch;
        if (track->internalAU()) batch.emplace(track->internalAU()->kernel());
        track->clear();
        // Events without a position in beats are left out, as there is no place to put them.
        for (const auto& event : fileTrack.channelEvents())
            if (event.positionInBeats) track->add(event, *event.positionInBeats);
        const auto meta = fileTrack.metaEvents();
        double length = 0;
        // A last meta event at beat 16 gives a length of 16. Without one, or without its position,
        // the length is set to 0, and the minimum taken below then applies to all tracks.
        if (!meta.empty() && meta.back().positionInBeats) length = *meta.back().positionInBeats;
        track->setLength(length);
    }
    // Runs after the loop because it needs the new lengths: tracks of 16 and 12 beats both end up
    // at 12. Tracks the file did not fill count too, with the length they had.
    setLength(length());
}

// Compares by identity, not by content. If several tracks share a node the earliest is returned,
// and null if none has it.
std::shared_ptr<BRSequencerTrack> BRSequencer::getTrackFor(const std::shared_ptr<BRNode>& node) const {
    for (const auto& track : tracks)
        if (track && track->targetNode() == node) return track;
    return nullptr;
}

// The new track is not given the others' tempo, length or playing state here, so set these again
// afterwards if they should match. Its own length counts in `length()` from now on.
std::shared_ptr<BRSequencerTrack> BRSequencer::addTrack(const std::shared_ptr<BRNode>& node) {
    auto track = BRSequencerTrack::create();
    track->setTarget(node);
    tracks.push_back(track);
    return track;
}
