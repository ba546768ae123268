// The read-only views of a music track: its raw events, program changes and the debugging print.
#include <cstring>

#include "brindle/internals/BRLog.hpp"
#include "brindle/sequencing/BRMusicTrack.hpp"
#include "platform/foundation/NumberText.hpp"

namespace {
// Takes the upper four bits of a status byte. 0xC is absent because debugLine prints program
// changes itself before it asks here; any other kind without a name, such as 0xF, gives null and
// so no line.
const char* statusName(int kind) {
    switch (kind) {
        case 0x8: return "noteOff";
        case 0x9: return "noteOn";
        case 0xA: return "polyphonicAftertouch";
        case 0xB: return "controllerChange";
        case 0xD: return "channelAftertouch";
        case 0xE: return "pitchWheel";
        default: return nullptr;
    }
}

// The line of one event, none for a channel message of another kind. `problem` names an event
// that came without its payload.
std::optional<std::string> debugLine(const AppleMIDIEvent& e, std::string& problem) {
    const std::string time = swiftDescription(e.time);
    const std::uint8_t* d = e.data;
    switch (e.type) {
        case kMusicEventType_Meta: {
            if (!d) {
                problem = "Problem with raw midi meta message";
                return std::nullopt;
            }
            // The payload keeps its length in bytes 4 to 7, copied out because the pointer need
            // not be aligned for a 32-bit read. A name event "Unnamed" prints size 7, type 3 and
            // data 85, the code of 'U'.
            std::uint32_t length = 0;
            std::memcpy(&length, d + 4, 4);
            // With a length of zero there is no data byte to read, so 0 is printed instead.
            const int first = length > 0 ? d[kMIDIMetaEventHeaderSize] : 0;
            return "MIDI Meta @ " + time + " - size: " + std::to_string(length) + " - type: " + std::to_string(d[0]) +
                   " - data: " + std::to_string(first);
        }
        case kMusicEventType_MIDINoteMessage: {
            if (!d) {
                problem = "Problem with raw midi note message";
                return std::nullopt;
            }
            MIDINoteMessage note{};
            std::memcpy(&note, d, sizeof note);
            return "MIDI Note @: " + time + " - note: " + std::to_string(note.note) +
                   " - velocity: " + std::to_string(note.velocity) + " - duration: " + swiftDescription(note.duration) +
                   " - channel: " + std::to_string(note.channel);
        }
        case kMusicEventType_MIDIChannelMessage: {
            if (!d) {
                problem = "Problem with raw midi channel message";
                return std::nullopt;
            }
            // The status byte holds the kind in its upper half and the channel in its lower: 0xC9
            // is kind 0xC on channel 9.
            const int kind = d[0] >> 4;
            if (kind == 0xC)
                return "MIDI Program Change @ " + time + " - program: " + std::to_string(d[1]) +
                       " - channel: " + std::to_string(d[0] & 0x0F);
            if (const char* name = statusName(kind))
                return "MIDI Channel Message @ " + time + " - data1: " + std::to_string(d[1]) +
                       " - data2: " + std::to_string(d[2]) + " - status: " + name;
            // `problem` stays empty here, which is how debug tells an event to skip from one that
            // ends the listing.
            return std::nullopt;
        }
        default: return "MIDI Event @ " + time;
    }
}
}  // namespace

// A missing track gives nullopt, while a track whose iterator can't be made gives an empty list.
// The events carry the pointers the iterator handed out; their bytes are not copied here.
std::optional<std::vector<AppleMIDIEvent>> BRMusicTrack::getRawEventData(std::optional<MusicEventType> ofType) {
    MusicTrack track = internalMusicTrack();
    if (!track) {
        BRLog("debug failed - track doesn't exist");
        return std::nullopt;
    }
    std::vector<AppleMIDIEvent> events;
    MusicEventIterator iterator = nullptr;
    if (NewMusicEventIterator(track, &iterator) != noErr) return events;
    bool has = false;
    while (MusicEventIteratorHasCurrentEvent(iterator, &has) == noErr && has) {
        AppleMIDIEvent e;
        const void* data = nullptr;
        MusicEventIteratorGetEventInfo(iterator, &e.time, &e.type, &data, &e.dataSize);
        e.data = static_cast<const std::uint8_t*>(data);
        // An event without a payload is left out whatever the filter; with no filter, events of
        // every type pass.
        if (e.data && (!ofType || *ofType == e.type)) events.push_back(e);
        MusicEventIteratorNextEvent(iterator);
    }
    // The iterator belongs to this method. The early return above comes before one exists, so this
    // is the one place that has to free it.
    DisposeMusicEventIterator(iterator);
    return events;
}

// A missing track counts as one without events, so callers get an empty list and can't tell the
// two apart.
std::vector<MIDIProgramChangeEvent> BRMusicTrack::programChangeEvents() {
    std::vector<MIDIProgramChangeEvent> changes;
    for (const auto& e : eventData().value_or(std::vector<AppleMIDIEvent>{})) {
        // The size is tested before any byte is read, since both the status and the program byte
        // are needed. The bytes 0xC9, 5 become channel 9, number 5.
        if (e.type != kMusicEventType_MIDIChannelMessage || e.dataSize < 2 || (e.data[0] >> 4) != 0xC) continue;
        changes.push_back({e.time, static_cast<std::uint8_t>(e.data[0] & 0x0F), e.data[1]});
    }
    return changes;
}

void BRMusicTrack::debug() {
    auto events = eventData();
    if (!events) return;
    for (const auto& e : *events) {
        std::string problem;
        auto line = debugLine(e, problem);
        // A problem ends the whole listing, after the lines already logged; an event that merely
        // has no line is passed over.
        if (!problem.empty()) {
            BRLog(problem);
            return;
        }
        if (line) BRLog(*line);
    }
}
