#pragma once
// Notes, the sustain pedal and muting on their way from the control threads to a voice kernel's
// render thread. Any thread may post; only the render thread drains.
//
// The queue holds 4096 events: one for every frame of the longest render cycle, and more than two
// seconds of MIDI at its wire rate (31250 baud, at most about 1560 note messages a second), so a
// rendering kernel never fills it. It fills when nothing renders for a long while (resources
// allocated, engine stopped). What then finds it full is counted, and the first such event of
// each spell is logged on the posting thread. A note-off, the pedal and muting are still kept:
// they wait in a small fallback state that the next drain applies after the queued events (the
// pedal's last position, then the keys let go, then the muting, so nothing is left sounding or
// muted by mistake). Only a note-on can be lost, and that is what the count says.
#include <atomic>
#include <cstdint>

#include "platform/audiotoolbox/MPSCQueue.hpp"
#include "platform/audiotoolbox/TakePending.hpp"

struct BRVoiceEvent {
    enum Kind : std::uint8_t { play, stop, pedal, mute, unmute };
    Kind kind = play;
    bool flag = false;  // stop: immediately; pedal: down
    std::uint32_t note = 0;
    std::uint32_t velocity = 0;
    double value = 0;  // play: the sampler's semitone adjustment, or the synth's frequency
};

class BRVoiceEventQueue {
public:
    static constexpr std::size_t capacity = 4096;

    void post(const BRVoiceEvent& event);

    // Render thread: applies what was posted, in order, then the fallback state.
    template <class Apply>
    void drain(Apply&& apply) {
        BRVoiceEvent e;
        for (std::size_t n = queue_.capacity(); n > 0 && queue_.pop(e); --n) apply(e);
        if (takePending(fallbackPending_, false, std::memory_order_acquire)) applyFallback(apply);
    }

    // Events that found the queue full.
    std::uint64_t overflowCount() const { return queue_.droppedCount(); }

private:
    enum : std::uint8_t { pedalUnchanged = 0, pedalUp = 1, pedalDown = 2 };
    enum : std::uint8_t { muteWasPosted = 1, unmuteCameLast = 2 };

    void keep(const BRVoiceEvent& event);

    template <class Apply>
    void applyFallback(Apply& apply) {
        BRVoiceEvent e;
        const std::uint8_t pedal = pedal_.exchange(pedalUnchanged, std::memory_order_acquire);
        if (pedal != pedalUnchanged) {
            e.kind = BRVoiceEvent::pedal;
            e.flag = pedal == pedalDown;
            apply(e);
        }
        for (std::uint32_t word = 0; word < 2; ++word) {
            const std::uint64_t stops = stops_[word].exchange(0, std::memory_order_acquire);
            const std::uint64_t immediate = immediateStops_[word].exchange(0, std::memory_order_acquire);
            for (std::uint32_t bit = 0; bit < 64; ++bit) {
                const std::uint64_t mask = std::uint64_t{1} << bit;
                if (!((stops | immediate) & mask)) continue;
                e = {};
                e.kind = BRVoiceEvent::stop;
                e.note = word * 64 + bit;
                e.flag = (immediate & mask) != 0;
                apply(e);
            }
        }
        const std::uint8_t muting = muting_.exchange(0, std::memory_order_acquire);
        e = {};
        if (muting & muteWasPosted) {
            e.kind = BRVoiceEvent::mute;
            apply(e);
        }
        if (muting & unmuteCameLast) {
            e.kind = BRVoiceEvent::unmute;
            apply(e);
        }
        spellLogged_.store(false, std::memory_order_relaxed);
    }

    MPSCQueue<BRVoiceEvent> queue_{capacity};
    std::atomic<bool> fallbackPending_{false};
    std::atomic<std::uint8_t> pedal_{pedalUnchanged};
    std::atomic<std::uint64_t> stops_[2] = {0, 0};
    std::atomic<std::uint64_t> immediateStops_[2] = {0, 0};
    std::atomic<std::uint8_t> muting_{0};
    std::atomic<bool> spellLogged_{false};
};
