// The system sequencer's tempo track, transport, positions and beat-second conversions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "brindle/internals/BRLog.hpp"
#include "brindle/sequencing/BRAppleSequencer.hpp"

namespace {
constexpr std::uint8_t kTimeSignatureMeta = 0x58;

// Applied to tempos written here: 300 becomes 280 and 5 becomes 10. Tempos that came from a loaded
// file are reported as they stand.
double heldTempo(double bpm) { return std::clamp(bpm, 10.0, 280.0); }

// Looks at the first byte of the meta event, its type, and no further, so a caller that reads the
// payload must check its length.
bool isTimeSignature(MusicEventType type, const void* data) {
    return type == kMusicEventType_Meta && data && static_cast<const std::uint8_t*>(data)[0] == kTimeSignatureMeta;
}

// The answer for `at` of a list in time order: the last entry at or before it, else `none`.
template <class T>
T valueAt(const std::vector<std::pair<MusicTimeStamp, T>>& events, MusicTimeStamp at, T none) {
    T answer = none;
    for (const auto& [time, value] : events) {
        // Relies on time order. With (0, 120) and (4, 90), beat 3.9 gives 120 and beat 4 gives 90;
        // of two entries at the same time the later in the list wins.
        if (time > at) break;
        answer = value;
    }
    return answer;
}
}  // namespace

// Null stands for both a missing sequence and a failed lookup, so callers need one test.
MusicTrack BRAppleSequencer::tempoTrack() const {
    MusicTrack tempo = nullptr;
    if (!sequence_ || MusicSequenceGetTempoTrack(sequence_, &tempo) != noErr) return nullptr;
    return tempo;
}

// Callers make sure there is a tempo track first. The callback answers true when the event was
// really deleted: the iterator then already stands on the next event, and stepping again would
// skip it. The walks that just read answer false.
void BRAppleSequencer::deleteTempoTrackEvents(bool tempoEvents, bool timeSignatures) {
    BRMusicTrack::iterateMusicTrack(tempoTrack(), [&](MusicEventIterator iterator, MusicTimeStamp, MusicEventType type,
                                                      const void* data, UInt32) {
        const bool doomed = (tempoEvents && type == kMusicEventType_ExtendedTempo) ||
                            (timeSignatures && isTimeSignature(type, data));
        return doomed && MusicEventIteratorDeleteEvent(iterator) == noErr;
    });
}

void BRAppleSequencer::setTempo(double bpm) {
    MusicTrack tempo = tempoTrack();
    if (!tempo) return;
    // Only tempo events go: the time signatures stay.
    deleteTempoTrackEvents(true, false);
    // Written after the deletion, which would otherwise take this event too. With tempos of 120 at
    // beat 0 and 90 at beat 8, setTempo(300) leaves a single 280 at beat 0, so it holds for the
    // whole sequence.
    MusicTrackNewExtendedTempoEvent(tempo, 0, heldTempo(bpm));
}

// Deletes nothing, so the tempo changes already in the track stay.
void BRAppleSequencer::addTempoEventAt(double tempo, const BRDuration& position) {
    if (MusicTrack track = tempoTrack()) MusicTrackNewExtendedTempoEvent(track, position.beats, heldTempo(tempo));
}

// 0 means there is no tempo track, while a track with no tempo event up to the play position gives
// getTempo's default of 120.
double BRAppleSequencer::tempo() {
    if (!tempoTrack()) return 0;
    return getTempo(currentPosition().beats);
}

std::vector<std::pair<MusicTimeStamp, double>> BRAppleSequencer::allTempoEvents() {
    std::vector<std::pair<MusicTimeStamp, double>> events;
    MusicTrack tempo = tempoTrack();
    if (!tempo) return events;
    BRMusicTrack::iterateMusicTrack(tempo, [&](MusicEventIterator, MusicTimeStamp time, MusicEventType type,
                                               const void* data, UInt32 size) {
        // The size test makes sure a whole tempo value is there, and memcpy reads it without
        // needing the data to be aligned. The events stay in track order, which getTempo depends
        // on.
        if (type == kMusicEventType_ExtendedTempo && data && size >= sizeof(ExtendedTempoEvent)) {
            double bpm = 0;
            std::memcpy(&bpm, data, sizeof bpm);
            events.emplace_back(time, bpm);
        }
        return false;
    });
    return events;
}

double BRAppleSequencer::getTempo(MusicTimeStamp at) { return valueAt(allTempoEvents(), at, 120.0); }

std::vector<std::pair<MusicTimeStamp, BRTimeSignature>> BRAppleSequencer::allTimeSignatureEvents() {
    std::vector<std::pair<MusicTimeStamp, BRTimeSignature>> events;
    MusicTrack tempo = tempoTrack();
    if (!tempo) {
        BRLog("Couldn't get tempo track");
        return events;
    }
    BRMusicTrack::iterateMusicTrack(tempo, [&](MusicEventIterator, MusicTimeStamp time, MusicEventType type,
                                               const void* data, UInt32 size) {
        if (!isTimeSignature(type, data)) return false;
        const auto* meta = static_cast<const std::uint8_t*>(data);
        std::uint32_t length = 0;
        std::memcpy(&length, meta + 4, 4);
        const auto* bytes = meta + kMIDIMetaEventHeaderSize;
        // The two payload bytes used must be covered by both the length stored in the event and
        // the event's own size. The second byte is a power of two, as in Standard MIDI Files: 6/8
        // is stored as 6 and 3. An event that fails is logged and left out, and the walk goes on.
        auto bottom = length >= 2 && size >= kMIDIMetaEventHeaderSize + 2
                          ? BRTimeSignature::TimeSignatureBottomValueFromRaw(bytes[1])
                          : std::nullopt;
        if (!bottom) {
            BRLog("Inavlid time signature bottom value");
            return false;
        }
        BRTimeSignature signature;
        signature.topValue = bytes[0];
        signature.bottomValue = *bottom;
        events.emplace_back(time, signature);
        return false;
    });
    return events;
}

// Without a tempo track the list is empty as well, so the answer is again the default signature.
BRTimeSignature BRAppleSequencer::getTimeSignature(MusicTimeStamp at) {
    return valueAt(allTimeSignatureEvents(), at, BRTimeSignature{});
}

void BRAppleSequencer::addTimeSignatureEvent(MusicTimeStamp at, const BRTimeSignature& timeSignature,
                                             std::uint8_t ticksPerMetronomeClick,
                                             std::uint8_t thirtySecondNotesPerQuarter, bool clearExistingEvents) {
    MusicTrack tempo = tempoTrack();
    if (!tempo) {
        BRLog("Couldn't get tempo track");
        return;
    }
    // Tempo events stay. This comes before the write so that the new signature is not deleted with
    // the old ones; if the write then fails, the old ones are already gone.
    if (clearExistingEvents) deleteTempoTrackEvents(false, true);
    // Laid out as a MIDIMetaEvent: the type in byte 0, three unused bytes kept at zero, the
    // payload length in bytes 4 to 7, then the payload. For 6/8 with 36 ticks per click and 8
    // thirty-seconds per quarter, bytes 8 to 11 are 6, 3, 36 and 8.
    std::uint8_t meta[kMIDIMetaEventHeaderSize + 4]{};
    meta[0] = kTimeSignatureMeta;
    const std::uint32_t length = 4;
    std::memcpy(meta + 4, &length, 4);
    meta[8] = timeSignature.topValue;
    meta[9] = static_cast<std::uint8_t>(timeSignature.bottomValue);
    meta[10] = ticksPerMetronomeClick;
    meta[11] = thirtySecondNotesPerQuarter;
    if (MusicTrackNewMetaEvent(tempo, at, reinterpret_cast<const MIDIMetaEvent*>(meta)) != noErr)
        BRLog("Unable to set time signature");
}

// 0 stands for a resolution that could not be read, so test for it before dividing by the answer.
std::uint32_t BRAppleSequencer::timeResolution() {
    if (!sequence_) {
        BRLog("Couldn't get sequence for time resolution");
        return 0;
    }
    MusicTrack tempo = tempoTrack();
    if (!tempo) {
        BRLog("No tempo track for time resolution");
        return 0;
    }
    std::int16_t resolution = 0;
    UInt32 size = sizeof resolution;
    if (MusicTrackGetProperty(tempo, kSequenceTrackProperty_TimeResolution, &resolution, &size) != noErr) return 0;
    return static_cast<std::uint32_t>(resolution);
}

void BRAppleSequencer::preroll() {
    if (musicPlayer_) MusicPlayerPreroll(musicPlayer_);
}
void BRAppleSequencer::play() {
    if (musicPlayer_) MusicPlayerStart(musicPlayer_);
}
void BRAppleSequencer::stop() {
    if (musicPlayer_) MusicPlayerStop(musicPlayer_);
}
// Moves the play position and does not stop the player.
void BRAppleSequencer::rewind() {
    if (musicPlayer_) MusicPlayerSetTime(musicPlayer_, 0);
}
void BRAppleSequencer::setTime(MusicTimeStamp time) {
    if (musicPlayer_) MusicPlayerSetTime(musicPlayer_, time);
}
void BRAppleSequencer::setRate(double rate) {
    if (musicPlayer_) MusicPlayerSetPlayRateScalar(musicPlayer_, rate);
}

// Without a player the answer is 1, the normal rate.
double BRAppleSequencer::rate() {
    double rate = 1.0;
    if (musicPlayer_) MusicPlayerGetPlayRateScalar(musicPlayer_, &rate);
    return rate;
}

bool BRAppleSequencer::isPlaying() {
    bool playing = false;
    if (musicPlayer_) MusicPlayerIsPlaying(musicPlayer_, &playing);
    return playing;
}

BRDuration BRAppleSequencer::currentPosition() {
    MusicTimeStamp time = 0;
    if (musicPlayer_) MusicPlayerGetTime(musicPlayer_, &time);
    // The tempo is a fixed 60, not tempo(), because tempo() calls this method and the two would
    // recurse without end. The beats carry the position.
    return BRDuration(time, 60);
}

BRDuration BRAppleSequencer::currentRelativePosition() {
    BRDuration position = currentPosition();
    // In a sequence of 16 beats, position 37.5 becomes 5.5. The length must be above 0, since fmod
    // by 0 gives NaN.
    position.beats = std::fmod(position.beats, length().beats);
    return position;
}

std::pair<BRDuration, BRDuration> BRAppleSequencer::surroundingQuantizedPositions(double quantizationInBeats) {
    const double q = quantizationInBeats;
    const double c = currentRelativePosition().beats;
    const double L = length().beats;
    // With a grid of 0.5, a length of 4 and a position of 2.3, the remainder is 0.3, so previous
    // is 2 and next is 2.5. At 3.6 next comes to 4 and wraps to 0, the start of the loop. The grid
    // step must not be 0.
    const double previous = std::fmod(c - std::fmod(c, q), L);
    const double next = std::fmod(previous + q, L);
    return {BRDuration(previous, 60), BRDuration(next, 60)};
}

BRDuration BRAppleSequencer::previousQuantizedPosition(double quantizationInBeats) {
    return surroundingQuantizedPositions(quantizationInBeats).first;
}

BRDuration BRAppleSequencer::nextQuantizedPosition(double quantizationInBeats) {
    return surroundingQuantizedPositions(quantizationInBeats).second;
}

BRDuration BRAppleSequencer::nearestQuantizedPosition(double quantizationInBeats) {
    const auto [previous, next] = surroundingQuantizedPositions(quantizationInBeats);
    // With a grid of 1 in a loop of 4, position 3.6 is 0.6 past 3 and 0.4 before the next step, so
    // the answer is 0, the wrapped next. Position 3.3 gives 3, and an exact middle goes to next.
    const double c = currentRelativePosition().beats;
    // Against the grid step as it lies after the previous one, before wrapping: in the loop's
    // last step the next position has wrapped to 0 and would always look nearer.
    return (c - previous.beats) < (previous.beats + quantizationInBeats - c) ? previous : next;
}

BRDuration BRAppleSequencer::duration(double seconds) {
    if (!sequence_) return BRDuration(0, 60);
    MusicTimeStamp beats = 0;
    // The tempo map counts from the start of the sequence, so it is asked for the size alone and
    // the sign is put back after: at a steady 120 BPM, −2 seconds gives −4 beats.
    MusicSequenceGetBeatsForSeconds(sequence_, std::fabs(seconds), &beats);
    return BRDuration(seconds > 0 ? beats : -beats, 60);
}

// Measures from beat 0, not from the play position. With 120 BPM for four beats and 60 after that,
// 6 beats take 2 + 2 = 4 seconds. For the time between two later positions, convert both and
// subtract.
double BRAppleSequencer::seconds(const BRDuration& duration) {
    if (!sequence_) return 0;
    Float64 seconds = 0;
    MusicSequenceGetSecondsForBeats(sequence_, std::fabs(duration.beats), &seconds);
    return duration.beats > 0 ? seconds : -seconds;
}
