// Standard MIDI File load and export for music sequences. The reader checks every length against
// the bytes that are left and reads into a staging copy: a sequence only changes once the whole
// file has been read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "platform/audiotoolbox/MusicSequence.hpp"
#include "platform/audiotoolbox/MusicSequenceStore.hpp"

using namespace musicsequence;

namespace {
constexpr OSStatus kFileNotFound = -43;
constexpr OSStatus kInvalidFile = 0x6474613F;  // 'dta?'
// 256 shifted left by 20 bits is 268435456 bytes (256 MiB). MusicSequenceFileLoad gives up as soon
// as it has read more than this.
constexpr std::size_t kMaxFileSize = std::size_t{256} << 20;

// A cursor over bytes it does not own, so the buffer must outlive the reader and the pointers that
// take() returns. Each advance is checked first, which keeps at_ at or below size_; left() relies
// on that, since its unsigned subtraction would otherwise wrap to a huge value.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }
    std::size_t position() const { return at_; }
    std::optional<std::uint8_t> byte() {
        if (at_ >= size_) return std::nullopt;
        return data_[at_++];
    }
    std::optional<std::uint8_t> peek() const {
        if (at_ >= size_) return std::nullopt;
        return data_[at_];
    }
    // A count above 4 would shift the first bytes out of the 32-bit result. When too few bytes are
    // left, nothing is consumed.
    std::optional<std::uint32_t> bigEndian(int count) {
        if (left() < static_cast<std::size_t>(count)) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | data_[at_++];
        return value;
    }
    // At most four bytes, as the file format allows.
    std::optional<std::uint32_t> quantity() {
        // Each byte adds its low seven bits, highest group first, and a set top bit says that
        // another byte follows: 0x83 0x00 gives (3 << 7) | 0 = 384.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            auto b = byte();
            if (!b) return std::nullopt;
            value = (value << 7) | (*b & 0x7F);
            if (!(*b & 0x80)) return value;
        }
        return std::nullopt;
    }
    // Returns a pointer into the buffer, not a copy, and steps past the bytes. When fewer than
    // `count` are left it returns null and stays where it is.
    const std::uint8_t* take(std::size_t count) {
        if (left() < count) return nullptr;
        const std::uint8_t* start = data_ + at_;
        at_ += count;
        return start;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Event times only grow while a track is read, so `events` is already in time order and loadInto
// can hand it to a track without sorting. Any channel message sets `hasChannelMessages`, even a
// note-off that matches no note.
struct StagedTrack {
    std::vector<Event> events;
    double length = 0;
    bool hasChannelMessages = false;
};

// Everything read from a file before the sequence is touched. `tempoEvents` gathers tempo and
// time-signature events from every track chunk, so it is not in time order until loadInto sorts
// it.
struct StagedFile {
    std::uint16_t division = 480;
    std::vector<Event> tempoEvents;
    double tempoLength = 0;
    std::vector<StagedTrack> tracks;
};

// Builds the MIDIMetaEvent layout by hand: type at byte 0, length at bytes 4 to 7 in the machine's
// byte order, data from byte 8. A time signature with 4 data bytes makes a 12-byte payload.
Event metaEvent(double time, std::uint8_t type, const std::uint8_t* data, std::uint32_t length) {
    Event e{time, kMusicEventType_Meta, std::vector<std::uint8_t>(kMIDIMetaEventHeaderSize + length)};
    e.data[0] = type;
    std::memcpy(e.data.data() + 4, &length, 4);
    if (length) std::memcpy(e.data.data() + kMIDIMetaEventHeaderSize, data, length);
    return e;
}

Event rawEvent(double time, std::vector<std::uint8_t> bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    Event e{time, kMusicEventType_MIDIRawData, std::vector<std::uint8_t>(kMIDIRawDataHeaderSize)};
    std::memcpy(e.data.data(), &length, 4);
    e.data.insert(e.data.end(), bytes.begin(), bytes.end());
    return e;
}

template <class T>
Event plainEvent(double time, MusicEventType type, const T& payload) {
    // The payload is the struct's own bytes, so T must be trivially copyable. readTrack later
    // patches a note in place through these offsets: release velocity at byte 3, duration at byte
    // 4.
    Event e{time, type, std::vector<std::uint8_t>(sizeof payload)};
    std::memcpy(e.data.data(), &payload, sizeof payload);
    return e;
}

// One track chunk's body: tempo and time signatures go to `tempo`, everything else to the track.
bool readTrack(Reader& r, double division, StagedTrack& track, std::vector<Event>& tempo) {
    // Absolute position, the sum of all deltas so far. Beats are always worked out from this
    // total, so rounding does not build up from event to event. 64 bits, because a few 28-bit
    // deltas together can pass 32 bits.
    std::uint64_t ticks = 0;
    std::uint8_t running = 0;
    // Notes still sounding, by channel and key, oldest first: (index in events, start tick).
    std::map<std::pair<int, int>, std::deque<std::pair<std::size_t, std::uint64_t>>> sounding;
    auto beats = [&](std::uint64_t t) { return static_cast<double>(t) / division; };
    bool ended = false;
    // Stops at the end-of-track event or at the end of the chunk, whichever comes first. A chunk
    // without that event is accepted, and bytes after it are not looked at.
    while (!r.atEnd() && !ended) {
        auto delta = r.quantity();
        if (!delta) return false;
        ticks += *delta;
        const double time = beats(ticks);
        // Only peeked at, because under running status this byte is already the first data byte
        // and must still be there for the data loop below.
        auto first = r.peek();
        if (!first) return false;
        std::uint8_t status = *first;
        if (status >= 0x80) {
            r.byte();
        } else if (running) {
            status = running;
        } else {
            return false;
        }
        if (status == 0xFF) {
            // Meta and system exclusive events cancel running status, so a data byte straight
            // after one, with no new status, is an error.
            running = 0;
            auto type = r.byte();
            auto length = r.quantity();
            if (!type || !length) return false;
            const std::uint8_t* data = r.take(*length);
            if (!data) return false;
            if (*type == 0x2F) {
                // The event itself is not stored. Its delta is already in `ticks`, so silence
                // before it counts toward the track length.
                ended = true;
            } else if (*type == 0x51) {
                if (*length != 3) return false;
                // Microseconds per quarter note, high byte first: 09 27 C0 is 600000, and 60e6 /
                // 600000 = 100 BPM. Zero is refused because it would give an infinite tempo.
                const std::uint32_t microseconds = (std::uint32_t{data[0]} << 16) | (data[1] << 8) | data[2];
                if (microseconds == 0) return false;
                tempo.push_back(plainEvent(time, kMusicEventType_ExtendedTempo, ExtendedTempoEvent{60e6 / microseconds}));
            } else if (*type == 0x58) {
                // Goes to the tempo list whichever track it was found in.
                tempo.push_back(metaEvent(time, *type, data, *length));
            } else {
                track.events.push_back(metaEvent(time, *type, data, *length));
            }
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            auto length = r.quantity();
            if (!length) return false;
            const std::uint8_t* data = r.take(*length);
            if (!data) return false;
            std::vector<std::uint8_t> bytes;
            // The file's length leaves out the leading F0, so it is put back to store the whole
            // message. After an F7 status the bytes are kept exactly as they are. trackChunk
            // undoes both cases.
            if (status == 0xF0) bytes.push_back(0xF0);
            bytes.insert(bytes.end(), data, data + *length);
            track.events.push_back(rawEvent(time, std::move(bytes)));
        } else if (status >= 0xF0) {
            return false;  // real-time and common bytes have no place in a file
        } else {
            running = status;
            const int kind = status >> 4;
            // Program change (C) and channel pressure (D) carry one data byte, the other channel
            // messages two. For those two kinds d[1] stays 0.
            const int count = (kind == 0xC || kind == 0xD) ? 1 : 2;
            std::uint8_t d[2]{};
            for (int i = 0; i < count; ++i) {
                auto b = r.byte();
                if (!b || *b >= 0x80) return false;
                d[i] = *b;
            }
            track.hasChannelMessages = true;
            const int channel = status & 0x0F;
            // A note-on with velocity 0 counts as a note-off, which lets files keep one running
            // status for both.
            const bool on = kind == 0x9 && d[1] > 0;
            const bool off = kind == 0x8 || (kind == 0x9 && d[1] == 0);
            if (on) {
                // Recorded before the push, so size() is the index the note is about to get. An
                // index stays valid when the vector grows, where a pointer would not.
                sounding[{channel, d[0]}].emplace_back(track.events.size(), ticks);
                // The duration starts at 0 and is filled in by the matching note-off, or after the
                // loop if none comes.
                track.events.push_back(plainEvent(time, kMusicEventType_MIDINoteMessage,
                                                  MIDINoteMessage{static_cast<std::uint8_t>(channel), d[0], d[1], 0, 0}));
            } else if (off) {
                auto& open = sounding[{channel, d[0]}];
                if (open.empty()) continue;  // an off without its on
                // Copied out before pop_front destroys the entry. When a key was struck more than
                // once, the oldest open note is released first.
                auto [index, start] = open.front();
                open.pop_front();
                auto& data = track.events[index].data;
                // Only a real note-off has a release velocity; a note-on with velocity 0 leaves it
                // at 0.
                data[3] = kind == 0x8 ? d[1] : 0;
                // Taken from the tick difference: at 96 ticks per quarter, a note from tick 48 to
                // tick 96 lasts 48 / 96 = 0.5 beats.
                const float duration = static_cast<float>(beats(ticks - start));
                std::memcpy(data.data() + 4, &duration, sizeof duration);
            } else {
                track.events.push_back(plainEvent(time, kMusicEventType_MIDIChannelMessage,
                                                  MIDIChannelMessage{status, d[0], d[1], 0}));
            }
        }
    }
    // Notes never released last to the end of the track.
    for (auto& [key, open] : sounding)
        for (auto [index, start] : open) {
            const float duration = static_cast<float>(beats(ticks - start));
            std::memcpy(track.events[index].data.data() + 4, &duration, sizeof duration);
        }
    track.length = beats(ticks);
    // Durations are floats and may round up, so a note's end can land slightly past the last tick;
    // the length is stretched to cover it.
    for (const auto& e : track.events) track.length = std::max(track.length, eventEnd(e));
    return true;
}

// Fills `file` as it goes, so after an error it may be half filled and the caller must drop it.
OSStatus stageFile(const std::uint8_t* data, std::size_t size, StagedFile& file) {
    Reader r(data, size);
    const std::uint8_t* id = r.take(4);
    auto headerLength = r.bigEndian(4);
    if (!id || std::memcmp(id, "MThd", 4) != 0 || !headerLength || *headerLength < 6) return kInvalidFile;
    auto format = r.bigEndian(2);
    auto count = r.bigEndian(2);
    auto division = r.bigEndian(2);
    // A header may be longer than 6 bytes and the rest is skipped. The check for less than 6 above
    // keeps this subtraction from wrapping.
    if (!format || !count || !division || !r.take(*headerLength - 6)) return kInvalidFile;
    // Time code divisions (top bit set) and format 2 are not read.
    if (*format > 1 || (*division & 0x8000) || *division == 0) return kInvalidFile;
    if (*format == 0 && *count != 1) return kInvalidFile;
    file.division = static_cast<std::uint16_t>(*division);
    std::uint32_t read = 0;
    // Only MTrk chunks count toward the header's number. Running out of bytes before reaching it
    // is an error; bytes after the last counted track are not read.
    while (read < *count) {
        const std::uint8_t* chunk = r.take(4);
        auto length = r.bigEndian(4);
        if (!chunk || !length) return kInvalidFile;
        const std::uint8_t* body = r.take(*length);
        if (!body) return kInvalidFile;
        if (std::memcmp(chunk, "MTrk", 4) != 0) continue;  // chunks of other kinds are passed over
        // A reader of its own confines the track to its chunk, so an event whose length runs over
        // the chunk's end fails even when the file has more bytes.
        Reader trackReader(body, *length);
        StagedTrack track;
        if (!readTrack(trackReader, *division, track, file.tempoEvents)) return kInvalidFile;
        // A format-1 file's first chunk without channel messages is the tempo track.
        if (*format == 1 && read == 0 && !track.hasChannelMessages) {
            // The chunk's tempo and time-signature events are already in this list; these are its
            // remaining ones, such as names. They are appended out of time order, which the sort
            // in loadInto puts right.
            for (auto& e : track.events) file.tempoEvents.push_back(std::move(e));
            file.tempoLength = track.length;
        } else {
            file.tracks.push_back(std::move(track));
        }
        ++read;
    }
    return noErr;
}

// The lock is held for a quick check of the handle and again for the commit, but not while
// parsing, so a large file does not hold up other callers or the player threads.
OSStatus loadInto(MusicSequence handle, const std::uint8_t* data, std::size_t size) {
    {
        std::lock_guard lock(store().mutex);
        if (!store().sequence(handle)) return kAudioToolboxErr_NoSequence;
    }
    StagedFile file;
    if (OSStatus status = stageFile(data, size, file); status != noErr) return status;
    std::lock_guard lock(store().mutex);
    // Looked up again, because the sequence may have been disposed while the lock was free. From
    // here on no check can fail, so the file goes in whole.
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    // Stable, so that events at equal times keep the order in which they were read.
    std::stable_sort(file.tempoEvents.begin(), file.tempoEvents.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    for (auto& e : file.tempoEvents) {
        // Must come before the insert, which moves the event away. Tempo events already in the
        // sequence stay and the new ones are merged in among them.
        sequence->tempo->length = std::max(sequence->tempo->length, e.time);
        sequence->tempo->insert(std::move(e));
    }
    sequence->tempo->length = std::max(sequence->tempo->length, file.tempoLength);
    for (auto& staged : file.tracks) {
        auto track = store().makeTrack(*sequence);
        track->events = std::move(staged.events);
        track->length = staged.length;
        sequence->tracks.push_back(std::move(track));
    }
    // Event times are held in beats, so changing the resolution does not move tracks that were
    // there before.
    sequence->resolution = file.division;
    return noErr;
}

// Export.

void putQuantity(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Groups are collected lowest first and written highest first, with the top bit on all but the
    // last: 384 splits into 0 and 3 and comes out as 83 00. The do-while makes a value of 0 still
    // write one byte. 32 bits need at most five groups.
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value && n < 5);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// Writes the low `count` bytes, highest first: 480 in two bytes is 01 E0.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// One file event at an absolute tick. Deltas can only be worked out once all events are sorted,
// because a note's end is created long before its turn in the file.
struct Timed {
    std::uint64_t tick;
    int order;  // at one tick: notes ending first, then events in track order, then empty notes ending
    // A running number within the track; the last tie-breaker, which keeps events added in track
    // order.
    std::size_t sequence;
    std::vector<std::uint8_t> bytes;
};

// Rounds to the nearest tick: 0.125 beats at 480 is tick 60. Negative and NaN positions become 0.
// Capping the absolute tick also caps each difference between two ticks.
std::uint64_t ticksOf(double beats, int resolution) {
    const double ticks = std::round(beats * resolution);
    // The file's variable-length numbers hold 28 bits, so no delta may pass that.
    if (!(ticks > 0)) return 0;
    return static_cast<std::uint64_t>(std::min(ticks, 268435455.0));
}

// Turns events into Timed entries, sorts them, then writes each as a delta and its bytes. Each
// event carries its own status byte, so running status is not used on export.
std::vector<std::uint8_t> trackChunk(const Track& track, int resolution) {
    std::vector<Timed> timed;
    std::size_t n = 0;
    // Starts at the track's length, so silence after the last event survives the export.
    std::uint64_t last = ticksOf(track.length, resolution);
    for (const auto& e : track.events) {
        const std::uint64_t tick = ticksOf(e.time, resolution);
        const auto* d = e.data.data();
        switch (e.type) {
            case kMusicEventType_ExtendedTempo: {
                double bpm = 0;
                std::memcpy(&bpm, d, sizeof bpm);
                // The file holds microseconds per quarter note in three bytes, hence the upper
                // bound of 16777215. 140 BPM gives 60e6 / 140, rounded to 428571.
                const double us = std::clamp(std::round(60e6 / bpm), 1.0, 16777215.0);
                const auto value = static_cast<std::uint32_t>(us);
                timed.push_back({tick, 1, n++, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(value >> 16),
                                                static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}});
                break;
            }
            case kMusicEventType_Meta: {
                std::uint32_t length = 0;
                std::memcpy(&length, d + 4, 4);
                if (d[0] == 0x2F) break;  // the end of the track is written below
                std::vector<std::uint8_t> bytes{0xFF, d[0]};
                putQuantity(bytes, length);
                bytes.insert(bytes.end(), d + kMIDIMetaEventHeaderSize, d + kMIDIMetaEventHeaderSize + length);
                timed.push_back({tick, 1, n++, std::move(bytes)});
                break;
            }
            case kMusicEventType_MIDINoteMessage: {
                MIDINoteMessage note{};
                std::memcpy(&note, d, sizeof note);
                const std::uint8_t channel = note.channel & 0x0F;
                // A duration that is negative, NaN or infinite is written as a note of no length.
                const double duration = std::isfinite(note.duration) && note.duration > 0 ? note.duration : 0;
                // The end is rounded from the sum, not from the duration alone, so a note that
                // ends where another begins lands on the same tick.
                const std::uint64_t end = ticksOf(e.time + duration, resolution);
                // The velocity is raised to at least 1, because a note-on with 0 would read back
                // as a note-off.
                timed.push_back({tick, 1, n++, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note.note & 0x7F),
                                                static_cast<std::uint8_t>(std::max(1, note.velocity & 0x7F))}});
                // An ordinary end sorts before new events at its tick, so a repeated key is
                // released before it is struck again. A note of no length needs its end after its
                // own start; the other way round, readTrack would drop the off and let the note
                // last to the end of the track.
                timed.push_back({end, end > tick ? 0 : 2, n++,
                                 {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note.note & 0x7F),
                                  static_cast<std::uint8_t>(note.releaseVelocity & 0x7F)}});
                last = std::max(last, end);
                break;
            }
            case kMusicEventType_MIDIChannelMessage: {
                MIDIChannelMessage m{};
                std::memcpy(&m, d, sizeof m);
                // Only statuses 0x80 to 0xEF are channel messages; others are left out of the
                // file.
                if (m.status < 0x80 || m.status >= 0xF0) break;
                const int kind = m.status >> 4;
                std::vector<std::uint8_t> bytes{m.status, static_cast<std::uint8_t>(m.data1 & 0x7F)};
                if (kind != 0xC && kind != 0xD) bytes.push_back(m.data2 & 0x7F);
                timed.push_back({tick, 1, n++, std::move(bytes)});
                break;
            }
            case kMusicEventType_MIDIRawData: {
                std::uint32_t length = 0;
                std::memcpy(&length, d, 4);
                // An empty message has no first byte to test, and `length - 1` below would wrap.
                if (length == 0) break;
                const std::uint8_t* bytes = d + kMIDIRawDataHeaderSize;
                std::vector<std::uint8_t> out;
                // The length written after F0 does not count the F0 itself: F0 7E 01 F7 becomes F0
                // 03 7E 01 F7. Anything else goes under an F7 status with all its bytes counted.
                if (bytes[0] == 0xF0) {
                    out.push_back(0xF0);
                    putQuantity(out, length - 1);
                    out.insert(out.end(), bytes + 1, bytes + length);
                } else {
                    out.push_back(0xF7);
                    putQuantity(out, length);
                    out.insert(out.end(), bytes, bytes + length);
                }
                timed.push_back({tick, 1, n++, std::move(out)});
                break;
            }
            default: break;
        }
        // Keeps `last` at or after each event's tick, so the final delta below cannot go negative.
        last = std::max(last, tick);
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    std::vector<std::uint8_t> body;
    std::uint64_t at = 0;
    for (const auto& t : timed) {
        putQuantity(body, static_cast<std::uint32_t>(t.tick - at));
        at = t.tick;
        body.insert(body.end(), t.bytes.begin(), t.bytes.end());
    }
    putQuantity(body, static_cast<std::uint32_t>(last - at));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
    // The chunk length counts the body only, without the 8 bytes of type and length.
    putBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}
}  // namespace

// Reads the whole file before loadInto looks at the handle, so an unreadable file answers its own
// error even for a disposed sequence.
OSStatus MusicSequenceFileLoad(MusicSequence sequence, const URL& fileURL, std::uint32_t, std::uint32_t) {
    std::ifstream in(fileURL.path(), std::ios::binary);
    if (!in) return kFileNotFound;
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    while (in) {
        // The last read usually comes up short and sets the fail bit, but gcount() still tells how
        // many bytes arrived, so they are appended before the loop ends.
        in.read(buffer, sizeof buffer);
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxFileSize) return kInvalidFile;
    }
    // Reaching the end of the file sets the eof and fail bits; only the bad bit means that reading
    // itself went wrong.
    if (in.bad()) return kFileNotFound;
    return loadInto(sequence, bytes.data(), bytes.size());
}

OSStatus MusicSequenceFileLoadData(MusicSequence sequence, const std::vector<std::uint8_t>& data, std::uint32_t,
                                   std::uint32_t) {
    return loadInto(sequence, data.data(), data.size());
}

OSStatus MusicSequenceFileCreateData(MusicSequence handle, std::uint32_t fileType, std::uint32_t, std::int16_t resolution,
                                     std::vector<std::uint8_t>* outData) {
    if (!outData || resolution < 0) return kAudio_ParamError;
    if (fileType != kMusicSequenceFile_MIDIType) return kAudioToolboxErr_InvalidSequenceType;
    const int ticks = resolution == 0 ? 480 : resolution;
    // Held until the end, so all tracks are written from one unchanging state of the sequence.
    std::lock_guard lock(store().mutex);
    Sequence* sequence = store().sequence(handle);
    if (!sequence) return kAudioToolboxErr_NoSequence;
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // One more than the sequence's tracks, for the tempo track; two tracks give 3.
    putBigEndian(out, static_cast<std::uint32_t>(sequence->tracks.size() + 1), 2);
    putBigEndian(out, static_cast<std::uint32_t>(ticks), 2);
    // Written first, because the loader takes a format-1 file's first chunk as the tempo track
    // when it has no channel messages.
    auto tempo = trackChunk(*sequence->tempo, ticks);
    out.insert(out.end(), tempo.begin(), tempo.end());
    for (const auto& track : sequence->tracks) {
        auto chunk = trackChunk(*track, ticks);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    *outData = std::move(out);
    return noErr;
}
