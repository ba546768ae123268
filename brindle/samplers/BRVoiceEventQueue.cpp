/*
 * Posts events to the queue and folds those that don't fit into atomic state, where repeats
 * collapse into one bit or value, so it needs no room however long nothing drains.
 */
#include "brindle/samplers/BRVoiceEventQueue.hpp"

#include "brindle/internals/BRLog.hpp"

void BRVoiceEventQueue::post(const BRVoiceEvent& event) {
    if (queue_.push(event)) return;
    keep(event);
    if (!spellLogged_.exchange(true, std::memory_order_relaxed))
        BRLog("Voice event queue full, nothing has rendered for a while; overflowed events:", overflowCount(),
              BRLogHandle::midi(), OSLogType::error);
}

void BRVoiceEventQueue::keep(const BRVoiceEvent& e) {
    switch (e.kind) {
        case BRVoiceEvent::play:
            break;  // lost, and counted
        case BRVoiceEvent::stop:
            if (e.note < 128) {
                // Note 64 sets bit 0 of word 1.
                const std::uint64_t mask = std::uint64_t{1} << (e.note % 64);
                (e.flag ? immediateStops_ : stops_)[e.note / 64].fetch_or(mask, std::memory_order_release);
            }
            break;
        case BRVoiceEvent::pedal:
            pedal_.store(e.flag ? pedalDown : pedalUp, std::memory_order_release);
            break;
        case BRVoiceEvent::mute:
            muting_.store(muteWasPosted, std::memory_order_release);  // outweighs an earlier unmute
            break;
        case BRVoiceEvent::unmute:
            // Added to what is there: mute then unmute gives 1 | 2 = 3, and both are applied.
            muting_.fetch_or(unmuteCameLast, std::memory_order_release);
            break;
    }
    // Stored last, with release, so a drain that sees it also sees the state above. A lost note-on
    // sets it too, since applyFallback is also what rearms the log.
    fallbackPending_.store(true, std::memory_order_release);
}
