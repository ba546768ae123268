/*
 * Turns timing clocks into musical positions for beat observers. The real-time listener delivers
 * start, continue and stop, which set flags and counters; the tempo listener delivers the clocks,
 * and each one reads the transport state to decide whether the position moves. A start or continue
 * is therefore announced twice: at once as preparePlay, then as startFirstBeat on the clock that
 * opens a quarter note.
 */
#include "brindle/midi/listeners/BRMIDIClockListener.hpp"

#include <string>

#include "brindle/internals/BRLog.hpp"
#include "brindle/midi/listeners/BRMIDITempoListener.hpp"

std::shared_ptr<BRMIDIClockListener> BRMIDIClockListener::create(
    const std::shared_ptr<BRMIDISystemRealTimeListener>& srtListener, std::uint8_t quantumsPerQuarterNote,
    const std::shared_ptr<BRMIDITempoListener>& tempoListener) {
    // Registration needs a shared pointer to the finished object, so it happens here and not in
    // the constructor.
    std::shared_ptr<BRMIDIClockListener> listener(
        new BRMIDIClockListener(srtListener, quantumsPerQuarterNote, tempoListener));
    if (srtListener) srtListener->addObserver(listener);
    if (tempoListener) tempoListener->addObserver(listener);
    return listener;
}

BRMIDIClockListener::BRMIDIClockListener(const std::shared_ptr<BRMIDISystemRealTimeListener>& srtListener,
                                         std::uint8_t quanta,
                                         const std::shared_ptr<BRMIDITempoListener>& tempoListener)
    : quantumsPerQuarterNote(quanta), srtListener_(srtListener), tempoListener_(tempoListener) {}

BRMIDIClockListener::~BRMIDIClockListener() {
    // Both listeners are held weakly, so either may be gone by now; the one still alive drops its
    // entry, found by address.
    if (auto srt = srtListener_.lock()) srt->removeObserver(*this);
    if (auto tempo = tempoListener_.lock()) tempo->removeObserver(*this);
}

void BRMIDIClockListener::addObserver(const std::shared_ptr<BRMIDIBeatObserver>& observer) {
    observers_.add(observer);
    BRLog("[BRMIDIClockListener:addObserver] (" + std::to_string(observers_.count()) + " observers)",
          BRLogHandle::midi());
}

void BRMIDIClockListener::removeObserver(const BRMIDIBeatObserver& observer) {
    observers_.remove(observer);
    BRLog("[BRMIDIClockListener:removeObserver] (" + std::to_string(observers_.count()) + " observers)",
          BRLogHandle::midi());
}

void BRMIDIClockListener::midiClockBeat(std::uint64_t time) {
    ++quantumCounter;
    auto srt = srtListener_.lock();
    // Without a playing transport the total quantum count still rises and is reported, while the
    // musical position stands still.
    if (!srt || srt->state() != SRTState::playing) {
        observers_.forEach([&](auto& o) { o.receivedQuantum(time, fourCount, sppMIDIBeatCounter, quantumCounter); });
        return;
    }
    ++quarterNoteQuantumCounter;
    // With 24 quanta a quarter note, clocks 1, 25 and 49 open one; clock 24 sets the counter back
    // to 0.
    if (quarterNoteQuantumCounter == 1) {
        // Runs 1, 2, 3, 4, 1; the 0 left by a start makes the first quarter note 1.
        fourCount = fourCount >= 4 ? 1 : fourCount + 1;
        BRLog(std::string("    ").substr(0, fourCount) + " " + std::to_string(fourCount), BRLogHandle::midi());
        if (sendStart || sendContinue) {
            // If both flags are set, the continue wins. They are cleared once the observers have
            // been told, so this happens once per start or continue.
            bool continued = sendContinue;
            observers_.forEach([&](auto& o) { o.startFirstBeat(continued); });
            sendStart = false;
            sendContinue = false;
        }
        observers_.forEach([&](auto& o) { o.receivedQuarterNoteBeat(fourCount); });
    } else if (quarterNoteQuantumCounter == quantumsPerQuarterNote) {
        quarterNoteQuantumCounter = 0;
    }
    observers_.forEach([&](auto& o) { o.receivedQuantum(time, fourCount, sppMIDIBeatCounter, quantumCounter); });
    // A sixteenth is six clocks: counting from 0, clock 1 reports beat 0 and clock 7 reports beat
    // 1. The quantum call above runs first, so on clock 7 it still carries beat 0.
    if (sppMIDIBeatQuantumCounter == 6) {
        sppMIDIBeatQuantumCounter = 0;
        ++sppMIDIBeatCounter;
    }
    ++sppMIDIBeatQuantumCounter;
    if (sppMIDIBeatQuantumCounter == 1) {
        observers_.forEach([&](auto& o) { o.receivedBeatEvent(sppMIDIBeatCounter); });
        BRLog("       " + std::to_string(sppMIDIBeatCounter % 16 + 1), BRLogHandle::midi());
    }
}

void BRMIDIClockListener::midiClockLeaderEnabled() {
    BRLog("MIDI Clock Leader Enabled", BRLogHandle::midi());
    // Makes the next counted clock open a new quarter note; the four-count and the sixteenth count
    // are kept.
    quarterNoteQuantumCounter = 0;
}

void BRMIDIClockListener::midiClockFollowerMode() {
    BRLog("MIDI Clock Follower", BRLogHandle::midi());
    quarterNoteQuantumCounter = 0;
}

void BRMIDIClockListener::startSRT(BRMIDISystemRealTimeListener&) {
    BRLog("Beat: [Start]", BRLogHandle::midi());
    sppMIDIBeatCounter = 0;
    quarterNoteQuantumCounter = 0;
    fourCount = 0;
    sendStart = true;
    observers_.forEach([](auto& o) { o.preparePlay(false); });
}

void BRMIDIClockListener::continueSRT(BRMIDISystemRealTimeListener&) {
    BRLog("Beat: [Continue]", BRLogHandle::midi());
    // Unlike a start, no counter is reset, so after a continue in mid-quarter startFirstBeat waits
    // for the next quarter note.
    sendContinue = true;
    observers_.forEach([](auto& o) { o.preparePlay(true); });
}

void BRMIDIClockListener::stopSRT(BRMIDISystemRealTimeListener&) {
    BRLog("Beat: [Stop]", BRLogHandle::midi());
    observers_.forEach([](auto& o) { o.stopSRT(); });
}
