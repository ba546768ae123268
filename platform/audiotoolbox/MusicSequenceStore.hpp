#pragma once
// What lies behind the sequence, track, iterator and player handles: the objects, their one lock
// and the lookups that turn a handle into an object (null for a handle that was disposed).
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audiotoolbox/MusicPlayer.hpp"
#include "platform/audiotoolbox/MusicSequence.hpp"

namespace musicsequence {

struct Event {
    double time = 0;
    MusicEventType type = kMusicEventType_NULL;
    std::vector<std::uint8_t> data;
};

// The payload size a type's layout gives, or 0 for a type that is not stored.
std::size_t payloadSize(MusicEventType type, const void* data);
// Where the event ends: a note's time plus its duration, else its time.
double eventEnd(const Event& event);

struct Track {
    std::uintptr_t id = 0;
    std::uintptr_t sequence = 0;
    std::vector<Event> events;
    double length = 0;
    MusicTrackLoopInfo loop{0, 1};
    MIDIEndpointRef endpoint = 0;

    // After the events already at the same time.
    void insert(Event event);
    // Events with start <= time < end.
    std::pair<std::size_t, std::size_t> range(double start, double end) const;
};

struct Sequence {
    std::uintptr_t id = 0;
    std::vector<std::unique_ptr<Track>> tracks;
    std::unique_ptr<Track> tempo;
    std::uint32_t resolution = 480;

    double secondsForBeats(double beats) const;
    double beatsForSeconds(double seconds) const;
};

struct Iterator {
    std::uintptr_t track = 0;
    std::size_t index = 0;
};

struct PlayerRun {
    bool quit = false;
    std::condition_variable wake;
};

struct PendingOff {
    double beat = 0;
    bool immediate = false;
    MIDIEndpointRef endpoint = 0;
    std::uint8_t bytes[3]{};
};

struct Player {
    std::uintptr_t id = 0;
    std::uintptr_t sequence = 0;
    double rate = 1;
    bool playing = false;
    double time = 0;  // while stopped
    // While playing: the anchor the host time is counted from, and the next beat to send from.
    std::uint64_t anchorHost = 0;
    double anchorBeat = 0;
    double anchorSeconds = 0;
    double nextBeat = 0;
    std::vector<PendingOff> offs;
    std::shared_ptr<PlayerRun> run;
    std::thread thread;
    MIDIClientRef client = 0;
    MIDIPortRef port = 0;

    double beatAtHost(const Sequence& sequence, std::uint64_t host) const;
    std::uint64_t hostAtBeat(const Sequence& sequence, double beat) const;
};

struct Store {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Sequence>> sequences;
    std::unordered_map<std::uintptr_t, Track*> tracks;
    std::unordered_map<std::uintptr_t, Iterator> iterators;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Player>> players;
    std::uintptr_t nextID = 0x1000;

    std::uintptr_t newID() { return nextID += 0x10; }
    Sequence* sequence(const void* handle);
    Track* track(const void* handle);
    Iterator* iterator(const void* handle);
    Player* player(const void* handle);
    Sequence* sequenceOf(const Track& track);
    std::unique_ptr<Track> makeTrack(Sequence& sequence);
};

// Every call takes this store's lock.
Store& store();

template <class Handle>
Handle handleOf(std::uintptr_t id) {
    return reinterpret_cast<Handle>(id);
}

}  // namespace musicsequence
