/*
 * Plays a music sequence in real time by turning its events into MIDI messages stamped with host
 * times. Each started player has a thread that wakes about every millisecond, collects what has
 * come due under the store's mutex and sends it with the mutex released. The public functions work
 * on the same player state under that mutex, and also send, join threads and dispose of MIDI
 * clients outside it. The position is not counted up but worked out from an anchor, a pair of host
 * time and sequence position, so a change of time or rate while playing has to set a new anchor.
 */
#include "platform/audiotoolbox/MusicPlayer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/audiotoolbox/HostTime.hpp"
#include "platform/audiotoolbox/MusicSequenceStore.hpp"
#include "platform/coremidi/MIDIPacketListBuffer.hpp"

using namespace musicsequence;

// Seconds since the anchor are scaled by the rate, added to the anchor's place in the tempo map
// and turned back into beats. At a steady 120 BPM from beat 0 with rate 2, 0.25 s of host time is
// 0.5 s of sequence, which is beat 1.
double Player::beatAtHost(const Sequence& s, std::uint64_t host) const {
    // The ticks are unsigned: a host time before the anchor would wrap to a huge number, so it
    // counts as no time elapsed.
    const double elapsed = host > anchorHost ? static_cast<double>(host - anchorHost) / AudioGetHostClockFrequency() : 0;
    return s.beatsForSeconds(anchorSeconds + elapsed * rate);
}

// The inverse of beatAtHost. It divides by the rate, which is why the rate must stay above zero.
std::uint64_t Player::hostAtBeat(const Sequence& s, double beat) const {
    const double seconds = (s.secondsForBeats(beat) - anchorSeconds) / rate;
    const double ticks = std::round(seconds * AudioGetHostClockFrequency());
    // Written as a negation so that NaN is caught too. Beats at or before the anchor give the
    // anchor's own host time.
    if (!(ticks > 0)) return anchorHost;
    // The cap keeps the sum within 64 bits, as converting a double that is too large to an integer
    // is undefined.
    return anchorHost + static_cast<std::uint64_t>(std::min(ticks, 1.8e19 - static_cast<double>(anchorHost)));
}

namespace {
// One message on its way out. The host time stays 0 until collectDue has sorted the list by beat
// and order and fills it in.
struct Outgoing {
    double beat;
    int order;  // note-offs go before what starts at the same beat
    std::uint64_t host;
    MIDIEndpointRef endpoint;
    std::vector<std::uint8_t> bytes;
};

// The mutex is not recursive, so code that holds this lock must not call a public function that
// takes it.
std::unique_lock<std::mutex> locked() { return std::unique_lock(store().mutex); }

// Calls `visit(beat, event)` for every time the track plays an event in [from, to], looping by
// its loop info.
template <class Visit>
void occurrences(const Track& track, double from, double to, Visit&& visit) {
    auto play = [&](double shift, double low, double high) {
        // Events with low <= time < high that land in [from, to] once shifted.
        const double start = std::max(low, from - shift);
        // The upper end of the range is exclusive while `to` is included, so the end moves up to
        // the next double and an event exactly at `to` is played.
        const double end = std::min(high, std::nextafter(to - shift, INFINITY));
        if (!(start < end)) return;
        auto [first, last] = track.range(start, end);
        for (std::size_t i = first; i < last; ++i) visit(track.events[i].time + shift, track.events[i]);
    };
    const double loop = track.loop.loopDuration;
    // A duration of zero, a negative one or NaN means no loop: the track plays straight through
    // once.
    if (!(loop > 0)) {
        play(0, -INFINITY, INFINITY);
        return;
    }
    const std::int32_t passes = track.loop.numberOfLoops;
    // Begins one pass early, as a margin for rounding in the division; play drops whatever lies
    // before `from`. With a loop of 2 and `from` at 5 the search starts at pass 1, which ends at
    // beat 4 and yields nothing, and pass 2 goes on from there.
    const double firstPass = std::max(0.0, std::floor(from / loop) - 1);
    // A loop far shorter than a wake's span would flood the endpoint: a wake plays so many passes.
    const double lastPass = std::min(std::floor(to / loop), firstPass + 4096);
    for (double k = firstPass; k <= lastPass; ++k) {
        // A count of zero or less never ends the loop.
        if (passes > 0 && k >= passes) break;
        play(k * loop, -INFINITY, loop);
    }
    // After the last pass the events from the loop's end onwards follow, shifted by the earlier
    // passes. With a loop of 2 played twice, an event at 2.5 sounds at 4.5.
    if (passes > 0) play((passes - 1) * loop, loop, INFINITY);
}

// A note adds its note-on to `out` and its note-off to `offs`, where it waits until its beat
// comes, perhaps many wakes later. Other events add at most one message to `out`.
void appendMessage(std::vector<Outgoing>& out, double beat, const Event& e, MIDIEndpointRef endpoint,
                   std::vector<PendingOff>& offs) {
    const auto* d = e.data.data();
    switch (e.type) {
        case kMusicEventType_MIDINoteMessage: {
            MIDINoteMessage note{};
            // Copied rather than cast, since the bytes of the event need not be aligned for the
            // struct. The masks below keep the channel to 4 bits and data bytes under 0x80, which
            // would otherwise read as status bytes.
            std::memcpy(&note, d, sizeof note);
            const auto channel = static_cast<std::uint8_t>(note.channel & 0x0F);
            out.push_back({beat, 1, 0, endpoint,
                           {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(note.note & 0x7F),
                            static_cast<std::uint8_t>(note.velocity & 0x7F)}});
            // An infinite duration would keep the note-off from ever coming due, so what is not
            // finite and positive counts as 0.
            const double duration = std::isfinite(note.duration) && note.duration > 0 ? note.duration : 0;
            PendingOff off{beat + duration, false, endpoint,
                           {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(note.note & 0x7F),
                            static_cast<std::uint8_t>(note.releaseVelocity & 0x7F)}};
            offs.push_back(off);
            break;
        }
        case kMusicEventType_MIDIChannelMessage: {
            // Only status bytes 0x80 to 0xEF are channel messages; from 0xF0 on they are system
            // messages.
            if (d[0] < 0x80 || d[0] >= 0xF0) break;
            const int kind = d[0] >> 4;
            std::vector<std::uint8_t> bytes{d[0], static_cast<std::uint8_t>(d[1] & 0x7F)};
            // Program change (0xC) and channel pressure (0xD) carry a single data byte, the other
            // kinds two.
            if (kind != 0xC && kind != 0xD) bytes.push_back(d[2] & 0x7F);
            out.push_back({beat, 1, 0, endpoint, std::move(bytes)});
            break;
        }
        case kMusicEventType_MIDIRawData: {
            std::uint32_t length = 0;
            // The data starts with a 4-byte length, followed by that many bytes to send.
            std::memcpy(&length, d, 4);
            if (length) out.push_back({beat, 1, 0, endpoint, {d + 4, d + 4 + length}});
            break;
        }
        default: break;
    }
}

// What is due on the player's sequence up to the host time, in the order it goes out.
std::vector<Outgoing> collectDue(Player& p, const Sequence& s, std::uint64_t now) {
    std::vector<Outgoing> out;
    const double upTo = p.beatAtHost(s, now);
    // nextBeat lies just above the end of the last span, so while the clock stands still no event
    // is collected again. Pending note-offs are still looked at below.
    if (upTo >= p.nextBeat) {
        for (const auto& track : s.tracks) {
            if (!track->endpoint) continue;
            occurrences(*track, p.nextBeat, upTo, [&](double beat, const Event& e) {
                appendMessage(out, beat, e, track->endpoint, p.offs);
            });
        }
        // Spans include both ends, so the next one starts at the very next double: an event
        // exactly at upTo is neither repeated nor lost.
        p.nextBeat = std::nextafter(upTo, INFINITY);
    }
    // Runs after the tracks were read, so the note-off of a short note that began in this same
    // span is found too. Those still waiting stay in front, in their order.
    auto due = std::stable_partition(p.offs.begin(), p.offs.end(),
                                     [&](const PendingOff& off) { return !off.immediate && off.beat > upTo; });
    for (auto it = due; it != p.offs.end(); ++it)
        out.push_back({it->immediate ? -INFINITY : it->beat, 0, 0, it->endpoint, {it->bytes, it->bytes + 3}});
    p.offs.erase(due, p.offs.end());
    // At the same beat note-offs go first: if key 60 ends at beat 1 and starts again there, the
    // off must not cut the new note. Ties beyond that keep the order in which they were collected.
    std::stable_sort(out.begin(), out.end(), [](const Outgoing& a, const Outgoing& b) {
        return a.beat != b.beat ? a.beat < b.beat : a.order < b.order;
    });
    // Immediate note-offs carry a beat of minus infinity, which sorts them first and has no host
    // time, so they are stamped now.
    for (auto& o : out) o.host = std::isfinite(o.beat) ? p.hostAtBeat(s, o.beat) : now;
    return out;
}

void send(MIDIPortRef port, const std::vector<Outgoing>& messages) {
    for (const auto& m : messages) {
        // A packet's length is 16 bits: longer data goes out in pieces.
        for (std::size_t at = 0; at < m.bytes.size(); at += 65535) {
            // 70000 bytes go out as 65535 and then 4465, each with the same time stamp.
            const std::size_t count = std::min<std::size_t>(65535, m.bytes.size() - at);
            MIDIPacketListBuffer list(count + 32);
            list.add(m.host, m.bytes.data() + at, count);
            MIDISend(port, m.endpoint, list.list());
        }
    }
}

// Takes the id and not a pointer, because the player may be gone whenever the lock has been
// released; it is looked up anew each round. The shared run keeps the quit flag and the condition
// variable alive for as long as the thread needs them.
void play(std::uintptr_t id, std::shared_ptr<PlayerRun> run) {
    auto lock = locked();
    while (!run->quit) {
        Player* p = store().player(handleOf<MusicPlayer>(id));
        if (!p) return;
        Sequence* s = store().sequence(handleOf<MusicSequence>(p->sequence));
        if (!s) return;
        auto due = collectDue(*p, *s, mach_absolute_time());
        const MIDIPortRef port = p->port;
        if (!due.empty()) {
            // Sent without the lock: a destination's block may call back into the sequencer.
            lock.unlock();
            send(port, due);
            lock.lock();
        }
        // quit may have been set during the send, and its notification would have been missed. The
        // wait gives up the lock, which lets other calls in between wakes.
        if (!run->quit) run->wake.wait_for(lock, std::chrono::milliseconds(1));
    }
}

// Everything the player still owes goes out at once, stamped now.
std::vector<Outgoing> releaseSounding(Player& p) {
    // The caller holds the lock here and sends the result after releasing it. Clearing the list
    // keeps the player's thread from sending the same note-offs again.
    std::vector<Outgoing> out;
    const auto now = mach_absolute_time();
    for (const auto& off : p.offs) out.push_back({0, 0, now, off.endpoint, {off.bytes, off.bytes + 3}});
    p.offs.clear();
    return out;
}

// The three values describe one moment and must change together. The beat has to be worked out
// from the old anchor before the call.
void reanchor(Player& p, const Sequence& s, double beat) {
    p.anchorHost = mach_absolute_time();
    p.anchorBeat = beat;
    p.anchorSeconds = s.secondsForBeats(beat);
}
}  // namespace

OSStatus NewMusicPlayer(MusicPlayer* outPlayer) {
    if (!outPlayer) return kAudio_ParamError;
    auto lock = locked();
    auto made = std::make_unique<Player>();
    made->id = store().newID();
    *outPlayer = handleOf<MusicPlayer>(made->id);
    // The handle carries this id and not an address, so later calls find the player by looking it
    // up. std::move is only a cast: the index is read before the pointer is moved.
    store().players[made->id] = std::move(made);
    return noErr;
}

OSStatus DisposeMusicPlayer(MusicPlayer handle) {
    {
        auto lock = locked();
        if (!store().player(handle)) return kAudio_ParamError;
    }
    // Stopping comes first because destroying a std::thread that is still joinable ends the
    // process. It runs without the lock, which MusicPlayerStop takes itself.
    MusicPlayerStop(handle);
    auto lock = locked();
    store().players.erase(reinterpret_cast<std::uintptr_t>(handle));
    return noErr;
}

OSStatus MusicPlayerSetSequence(MusicPlayer handle, MusicSequence sequence) {
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    if (p->playing) return kAudioToolboxErr_InvalidPlayerState;
    // A null sequence is accepted and unbinds the player. Either way the time goes back to 0.
    if (sequence && !store().sequence(sequence)) return kAudioToolboxErr_NoSequence;
    p->sequence = reinterpret_cast<std::uintptr_t>(sequence);
    p->time = 0;
    return noErr;
}

OSStatus MusicPlayerGetSequence(MusicPlayer handle, MusicSequence* outSequence) {
    if (!outSequence) return kAudio_ParamError;
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    if (!p->sequence) return kAudioToolboxErr_NoSequence;
    *outSequence = handleOf<MusicSequence>(p->sequence);
    return noErr;
}

OSStatus MusicPlayerPreroll(MusicPlayer handle) {
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    // Only checks that the bound sequence still exists; nothing is prepared ahead of the start.
    return store().sequence(handleOf<MusicSequence>(p->sequence)) ? noErr : kAudioToolboxErr_NoSequence;
}

OSStatus MusicPlayerStart(MusicPlayer handle) {
    MIDIClientRef client = 0;
    MIDIPortRef port = 0;
    {
        auto lock = locked();
        Player* p = store().player(handle);
        if (!p) return kAudio_ParamError;
        if (p->playing) return noErr;
        if (!store().sequence(handleOf<MusicSequence>(p->sequence))) return kAudioToolboxErr_NoSequence;
    }
    // The MIDI client is made without the lock: the MIDI server calls back on its own thread.
    if (MIDIClientCreateWithBlock("MusicPlayer", &client, nullptr) == noErr)
        MIDIOutputPortCreate(client, "MusicPlayer out", &port);
    // Anything may have changed while the lock was open, so the player and sequence are looked up
    // again. If another start got there first, the spare client is disposed of and the call still
    // succeeds.
    auto lock = locked();
    Player* p = store().player(handle);
    Sequence* s = p ? store().sequence(handleOf<MusicSequence>(p->sequence)) : nullptr;
    if (!p || !s || p->playing || p->thread.joinable()) {
        lock.unlock();
        if (client) MIDIClientDispose(client);
        if (!p) return kAudio_ParamError;
        return s ? noErr : kAudioToolboxErr_NoSequence;
    }
    p->client = client;
    p->port = port;
    // The new thread cannot pass its first lock until this function returns, so it sees the player
    // fully set up. An event exactly at the start time is played, earlier ones are not.
    reanchor(*p, *s, p->time);
    p->nextBeat = p->time;
    p->playing = true;
    p->run = std::make_shared<PlayerRun>();
    p->thread = std::thread(play, p->id, p->run);
    return noErr;
}

OSStatus MusicPlayerStop(MusicPlayer handle) {
    std::thread thread;
    std::vector<Outgoing> sounding;
    MIDIClientRef client = 0;
    MIDIPortRef port = 0;
    {
        auto lock = locked();
        Player* p = store().player(handle);
        if (!p) return kAudio_ParamError;
        if (!p->playing) return noErr;
        // Keeps the position reached, so that the next start goes on from it.
        if (Sequence* s = store().sequence(handleOf<MusicSequence>(p->sequence)))
            p->time = p->beatAtHost(*s, mach_absolute_time());
        p->playing = false;
        p->run->quit = true;
        p->run->wake.notify_all();
        thread = std::move(p->thread);
        sounding = releaseSounding(*p);
        client = std::exchange(p->client, 0);
        port = std::exchange(p->port, 0);
    }
    // The join happens without the lock, because the thread needs the lock to notice quit.
    if (thread.joinable()) {
        // A destination's block on the player's own thread may stop it: that thread ends by itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    // Comes after the join, so that a batch the thread was still sending is out before these
    // note-offs. The client goes last, since the port belongs to it.
    send(port, sounding);
    if (client) MIDIClientDispose(client);
    return noErr;
}

OSStatus MusicPlayerSetTime(MusicPlayer handle, MusicTimeStamp time) {
    if (!std::isfinite(time)) return kAudio_ParamError;
    std::vector<Outgoing> sounding;
    MIDIPortRef port = 0;
    {
        auto lock = locked();
        Player* p = store().player(handle);
        if (!p) return kAudio_ParamError;
        p->time = time;
        // A stopped player only remembers the time; the anchor is set when it starts.
        if (!p->playing) return noErr;
        Sequence* s = store().sequence(handleOf<MusicSequence>(p->sequence));
        if (!s) return kAudioToolboxErr_NoSequence;
        reanchor(*p, *s, time);
        p->nextBeat = time;
        sounding = releaseSounding(*p);
        port = p->port;
    }
    send(port, sounding);
    return noErr;
}

OSStatus MusicPlayerGetTime(MusicPlayer handle, MusicTimeStamp* outTime) {
    if (!outTime) return kAudio_ParamError;
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    Sequence* s = store().sequence(handleOf<MusicSequence>(p->sequence));
    *outTime = p->playing && s ? p->beatAtHost(*s, mach_absolute_time()) : p->time;
    return noErr;
}

OSStatus MusicPlayerSetPlayRateScalar(MusicPlayer handle, Float64 scaleRate) {
    if (!std::isfinite(scaleRate) || scaleRate <= 0) return kAudio_ParamError;
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    // The anchor moves to the current beat while the old rate still holds. Otherwise going from
    // rate 1 to 2 after 3 s at 120 BPM would make the position jump from beat 6 to 12.
    if (Sequence* s = store().sequence(handleOf<MusicSequence>(p->sequence)); s && p->playing)
        reanchor(*p, *s, p->beatAtHost(*s, mach_absolute_time()));
    p->rate = scaleRate;
    return noErr;
}

OSStatus MusicPlayerGetPlayRateScalar(MusicPlayer handle, Float64* outScaleRate) {
    if (!outScaleRate) return kAudio_ParamError;
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    *outScaleRate = p->rate;
    return noErr;
}

OSStatus MusicPlayerIsPlaying(MusicPlayer handle, bool* outIsPlaying) {
    if (!outIsPlaying) return kAudio_ParamError;
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    *outIsPlaying = p->playing;
    return noErr;
}

OSStatus MusicPlayerGetHostTimeForBeats(MusicPlayer handle, MusicTimeStamp beats, std::uint64_t* outHostTime) {
    if (!outHostTime) return kAudio_ParamError;
    auto lock = locked();
    Player* p = store().player(handle);
    if (!p) return kAudio_ParamError;
    // Without a running anchor a beat has no host time. While playing, beats already behind the
    // anchor give the anchor's time.
    if (!p->playing) return kAudioToolboxErr_InvalidPlayerState;
    Sequence* s = store().sequence(handleOf<MusicSequence>(p->sequence));
    if (!s) return kAudioToolboxErr_NoSequence;
    *outHostTime = p->hostAtBeat(*s, beats);
    return noErr;
}
